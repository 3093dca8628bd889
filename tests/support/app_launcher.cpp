#include "support/app_launcher.h"

#include "support/stop_process.h"
#include "support/wait_until.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

AppLauncher::AppLauncher() : port_(freePort()) {
    settings_[QStringLiteral("apiPort")] = QString::number(port_);
    settings_[QStringLiteral("hasCompletedOnboarding")] = QStringLiteral("true");
    settings_[QStringLiteral("startupEnabled")] = QStringLiteral("false");
    app_.setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(&app_, &QProcess::readyRead, [this] { output_ += app_.readAll(); });
}

AppLauncher::~AppLauncher() {
    stop();
}

QString AppLauncher::buildPath(const QString& relative) {
    return QDir(QString::fromLocal8Bit(qgetenv("ZUV_BUILD_DIR"))).filePath(relative);
}

quint16 AppLauncher::freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

QString AppLauncher::dataPath(const QString& relative) const {
    return QDir(home_.filePath(QStringLiteral(".zuvapp"))).filePath(relative);
}

QProcessEnvironment AppLauncher::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home_.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.filePath(QStringLiteral(".config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home_.filePath(QStringLiteral(".local/share")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home_.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    if (!display_.isEmpty())
        env.insert(QStringLiteral("DISPLAY"), display_);
    env.insert(extraEnvironment_);
    return env;
}

void AppLauncher::writeSettings() const {
    QDir().mkpath(home_.filePath(QStringLiteral(".config/zuv-notch-ui")));
    QDir().mkpath(home_.filePath(QStringLiteral("runtime")));
    QFile::setPermissions(home_.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile file(home_.filePath(QStringLiteral(".config/zuv-notch-ui/zuv-notch-ui.conf")));
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write("[General]\n");
    for (auto it = settings_.cbegin(); it != settings_.cend(); ++it)
        file.write(QStringLiteral("overlay.%1=%2\n").arg(it.key(), it.value()).toUtf8());
}

bool AppLauncher::start(int timeoutMs) {
    launch();
    return waitUntilServing(app_, timeoutMs);
}

void AppLauncher::launch() {
    writeSettings();
    launchCopy(app_);
}

void AppLauncher::launchCopy(QProcess& copy, const QStringList& arguments) const {
    copy.setProcessEnvironment(environment());
    copy.start(buildPath(QStringLiteral("zuv-notch-ui")), arguments);
}

bool AppLauncher::waitUntilServing(QProcess& copy, int timeoutMs) const {
    if (!copy.waitForStarted(5000))
        return false;
    return waitUntil(
               [&] {
                   return copy.state() != QProcess::Running ||
                          http("GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 500).startsWith("HTTP/1.1 200");
               },
               timeoutMs) &&
           copy.state() == QProcess::Running;
}

void AppLauncher::stop() {
    stopProcess(app_);
}

QByteArray AppLauncher::output() {
    output_ += app_.readAll();
    return output_;
}

AppLauncher::Run AppLauncher::command(const QString& program, const QStringList& arguments, int timeoutMs) const {
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(program, arguments);
    Run run;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

AppLauncher::Run AppLauncher::zuv(const QStringList& arguments, int timeoutMs) const {
    return command(buildPath(QStringLiteral("zuv")),
                   arguments + QStringList{QStringLiteral("--port"), QString::number(port_)}, timeoutMs);
}

QProcess* AppLauncher::startZuv(const QStringList& arguments) const {
    auto* process = new QProcess;
    process->setProcessEnvironment(environment());
    process->start(buildPath(QStringLiteral("zuv")),
                   arguments + QStringList{QStringLiteral("--port"), QString::number(port_)});
    process->waitForStarted();
    return process;
}

QByteArray AppLauncher::http(const QByteArray& request, int timeoutMs) const {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port_);
    if (!socket.waitForConnected(timeoutMs))
        return {};
    socket.write(request);
    QByteArray reply;
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired() && socket.state() == QAbstractSocket::ConnectedState) {
        QCoreApplication::processEvents();
        if (socket.waitForReadyRead(50))
            reply += socket.readAll();
    }
    return reply + socket.readAll();
}
