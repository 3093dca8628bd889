/*
 * Opens the lock file on the first tryLock and keeps the descriptor until destruction. Later
 * attempts reuse it, and the lock stays held while the object lives.
 */
#include "platform/file_lock.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

QString systemError(const QString& path) {
    return QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
}

}  // namespace

FileLock::FileLock(QString path) : path_(std::move(path)) {
}

FileLock::~FileLock() {
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

std::variant<FileLock::Attempt, QString> FileLock::tryLock() {
    if (descriptor_ < 0)
        descriptor_ =
            ::open(QFile::encodeName(path_).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
    if (descriptor_ < 0)
        return systemError(path_);
    if (::flock(descriptor_, LOCK_EX | LOCK_NB) == 0)
        return Attempt::Taken;
    // Only EWOULDBLOCK means another holder; any other errno is reported with the path.
    if (errno == EWOULDBLOCK)
        return Attempt::Held;
    return systemError(path_);
}
