/*
 * Resolves paths under the data folder in HOME and creates missing folders level by level, each
 * made owner-only.
 */
#include "core/data_directory.h"

#include <QDir>
#include <QFileInfo>

namespace {

constexpr QFileDevice::Permissions privateFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

QString home() {
    const QString fromEnvironment = qEnvironmentVariable("HOME");
    // An empty HOME falls back to QDir::homePath().
    return fromEnvironment.isEmpty() ? QDir::homePath() : fromEnvironment;
}

}  // namespace

QString DataDirectory::path() {
    return QDir(home()).filePath(QStringLiteral(".zuvapp"));
}

QString DataDirectory::filePath(const QString& relative) {
    return QDir(path()).filePath(relative);
}

bool DataDirectory::ensure() {
    return ensureFolder(path());
}

bool DataDirectory::ensureFolder(const QString& folder) {
    const QString absolute = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QFileInfo info(absolute);
    if (info.isDir())
        return true;
    if (info.exists())
        return false;
    const QString parent = info.path();
    // Parents are created first by recursion; the root is its own parent, which ends it.
    if (parent != absolute && !ensureFolder(parent))
        return false;
    // A failed mkdir still counts if the folder exists afterwards, for example when it was made
    // meanwhile by another process.
    if (!QDir().mkdir(absolute) && !QFileInfo(absolute).isDir())
        return false;
    return QFile::setPermissions(absolute, privateFolder);
}

bool DataDirectory::existsOrDangling(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}
