/*
 * Finds, compares and installs the shipped companion executable. Checks and user installs read and
 * write files on a QtConcurrent worker and are awaited through QCoro, so the caller's thread does
 * not block on disk access. The all-users install runs pkexec through the system
 * ChildProcessRunner, with the app's whole environment and a five-minute time-out. A user install
 * writes a temporary file in the target's folder and renames it over the target. The terminal
 * command mirrors the pkexec argument vector.
 */
#include "platform/companion_installer.h"

#include "platform/child_process_runner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>

namespace {

// rwxr-xr-x, the same 0755 mode that the system install passes to install.
constexpr QFileDevice::Permissions kExecutable = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                 QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
// Long enough to find and type the administrator's password.
constexpr std::chrono::minutes kPasswordPromptTimeout{5};

// None only when the file cannot be opened; an empty file gives an empty array, not none.
std::optional<QByteArray> readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

bool sameBytes(const QString& path, const QByteArray& bytes) {
    const std::optional<QByteArray> contents = readAll(path);
    return contents && *contents == bytes;
}

// A file at the user target decides the answer even when a system copy also exists: the shipped
// bytes mean installed, anything else means another. The system target is checked only when there
// is no user file, and a differing system file counts as not installed. An unreadable source
// compares as empty, so an empty target would then count as installed.
CompanionInstaller::Status checkFiles(const QString& source, const QString& userTarget) {
    const QByteArray shipped = readAll(source).value_or(QByteArray());
    if (QFileInfo::exists(userTarget))
        return {
            sameBytes(userTarget, shipped) ? CompanionInstaller::State::installed : CompanionInstaller::State::another,
            userTarget};
    if (sameBytes(CompanionInstaller::systemTarget, shipped))
        return {CompanionInstaller::State::installed, CompanionInstaller::systemTarget};
    return {};
}

std::optional<QString> copyExecutable(const QString& source, const QString& target) {
    const std::optional<QByteArray> bytes = readAll(source);
    if (!bytes)
        return QStringLiteral("Could not read %1").arg(source);
    const QString folder = QFileInfo(target).path();
    if (!QDir().mkpath(folder))
        return QStringLiteral("Could not create the folder %1").arg(folder);
    // QTemporaryFile replaces the XXXXXX. The file sits in the target's folder so the rename below
    // stays on one filesystem and replaces the target in one step.
    QTemporaryFile temporary(QDir(folder).filePath(QStringLiteral(".zuv-XXXXXX")));
    if (!temporary.open())
        return QStringLiteral("Could not write to %1: %2").arg(folder, temporary.errorString());
    // Comparing the written count catches a short write, and flush pushes Qt's buffer to the file
    // before the rename.
    if (temporary.write(*bytes) != bytes->size() || !temporary.flush())
        return QStringLiteral("Could not write to %1: %2").arg(folder, temporary.errorString());
    if (!temporary.setPermissions(kExecutable))
        return QStringLiteral("Could not make %1 executable: %2").arg(temporary.fileName(), temporary.errorString());
    std::error_code error;
    // std::filesystem::rename replaces an existing target, which QFile::rename refuses to do.
    std::filesystem::rename(QFile::encodeName(temporary.fileName()).toStdString(),
                            QFile::encodeName(target).toStdString(), error);
    if (error)
        return QStringLiteral("Could not replace %1: %2").arg(target, QString::fromStdString(error.message()));
    // Auto-removal is turned off only after a successful rename; every earlier return deletes the
    // temporary file together with the object.
    temporary.setAutoRemove(false);
    return std::nullopt;
}

// Wraps the word in single quotes and turns each embedded quote into '\'' (close, escaped quote,
// reopen), so it's becomes 'it'\''s'.
QString shellQuoted(const QString& word) {
    QString quoted = word;
    quoted.replace(QLatin1String("'"), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

}  // namespace

CompanionInstaller::CompanionInstaller(QString source, QString userTarget)
    : source_(std::move(source)), userTarget_(std::move(userTarget)) {
}

QString CompanionInstaller::defaultUserTarget() {
    return QDir(QDir::homePath()).filePath(QStringLiteral(".local/bin/zuv"));
}

QCoro::Task<CompanionInstaller::Status> CompanionInstaller::check() const {
    co_return co_await QtConcurrent::run(checkFiles, source_, userTarget_);
}

QCoro::Task<std::optional<QString>> CompanionInstaller::install() const {
    co_return co_await QtConcurrent::run(copyExecutable, source_, userTarget_);
}

QCoro::Task<std::optional<QString>> CompanionInstaller::installForAllUsers() const {
    ChildProcessRequest request;
    // findExecutable searches PATH; an empty result means no process is started at all.
    request.program = QStandardPaths::findExecutable(QStringLiteral("pkexec"));
    if (request.program.isEmpty())
        co_return QStringLiteral("pkexec is not installed");
    request.arguments = systemInstallArguments();
    // The child gets exactly the environment it is given, so the app's own environment is passed
    // on whole.
    request.environment = QProcessEnvironment::systemEnvironment().toStringList();
    request.timeout = kPasswordPromptTimeout;
    const ChildProcessResult result = co_await ChildProcessRunner::system()->run(std::move(request));
    if (result.launchError)
        co_return *result.launchError;
    if (result.outcome.timedOut)
        co_return QStringLiteral("pkexec did not finish in time");
    // The reason for a failure is pkexec's trimmed standard error. When that is empty, the exit
    // status is used instead; for a signal, that number is the signal.
    if (result.outcome.signalled || result.outcome.exitCode != 0) {
        const QString reason = QString::fromLocal8Bit(result.outcome.standardError).trimmed();
        co_return reason.isEmpty() ? QStringLiteral("pkexec ended with status %1").arg(result.outcome.exitCode)
                                   : reason;
    }
    co_return std::nullopt;
}

QStringList CompanionInstaller::systemInstallArguments() const {
    // Named by its full path: pkexec would look a bare word up in the
    // caller's PATH, and another `install` found there would run as root.
    return {QStringLiteral("/usr/bin/install"),
            QStringLiteral("-m"),
            QStringLiteral("0755"),
            QStringLiteral("--"),
            source_,
            systemTarget};
}

QString CompanionInstaller::terminalCommand() const {
    // systemTarget is a fixed path and is inserted as it is; only the source is quoted.
    return QStringLiteral("sudo install -m 0755 -- %1 %2").arg(shellQuoted(source_), systemTarget);
}

bool CompanionInstaller::isUserFolderOnPath() const {
    // Both sides go through cleanPath, so a PATH entry with a trailing or doubled slash still
    // matches the folder; empty entries are skipped.
    const QString folder = QDir::cleanPath(QFileInfo(userTarget_).path());
    const QStringList path = qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return std::any_of(path.begin(), path.end(),
                       [&folder](const QString& entry) { return QDir::cleanPath(entry) == folder; });
}
