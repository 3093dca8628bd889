#include "core/atomic_file.h"

#include "core/data_directory.h"
#include "core/data_file.h"
#include "core/fail_with.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>

#include <cstdio>

namespace {

constexpr QFileDevice::Permissions privateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QString freeCorruptName(const QString& path) {
    const QString stem = path + QStringLiteral(".corrupt-") +
                         QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString candidate = stem;
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = stem + QLatin1Char('-') + QString::number(n);
    return candidate;
}

}  // namespace

bool AtomicFile::write(const QString& path, const QByteArray& data, QString* error) {
    if (!DataDirectory::ensureFolder(QFileInfo(path).path()))
        return failWith(error, QStringLiteral("cannot create the folder for %1").arg(path));
    return writeIntoExistingFolder(path, data, error);
}

bool AtomicFile::writeIntoExistingFolder(const QString& path, const QByteArray& data, QString* error) {
    const QString folder = QFileInfo(path).path();
    if (!QFileInfo(folder).isDir())
        return failWith(error, QStringLiteral("The folder %1 does not exist").arg(folder));
    // Should the folder go between the check and here, the save below fails
    // rather than create it.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failWith(error, file.errorString());
    // Set on the open temporary file, so the content is never readable by
    // others, not even for the moment before the rename.
    if (!file.setPermissions(privateFile))
        return failWith(error, file.errorString());
    if (file.write(data) != data.size())
        return failWith(error, file.errorString());
    // commit() ignores a short write found while flushing its buffer (a full
    // disk), and would replace the old file with a truncated one.
    if (!file.flush())
        return failWith(error, file.errorString());
    if (!file.commit())
        return failWith(error, file.errorString());
    return true;
}

QString AtomicFile::setAsideCorrupt(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile())
        return info.isDir() ? QString() : moveAsideCorrupt(path);
    const QString copy = freeCorruptName(path);
    if (!QFile::copy(path, copy)) {
        qCWarning(lcDataFile) << "could not set aside unreadable file" << path;
        return {};
    }
    QFile::setPermissions(copy, privateFile);
    qCWarning(lcDataFile) << "unreadable file" << path << "copied to" << copy;
    return copy;
}

QString AtomicFile::moveAsideCorrupt(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return {};
    const QString aside = freeCorruptName(path);
    // Not QFile::rename, which follows a link and may fall back to copying.
    if (std::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) != 0) {
        qCWarning(lcDataFile) << "could not set aside unreadable file" << path;
        return {};
    }
    qCWarning(lcDataFile) << "unreadable file" << path << "moved to" << aside;
    return aside;
}
