#include "platform/file_lock.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr unsigned long kRetryMs = 10;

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

std::optional<QString> FileLock::lock(int timeoutMs) {
    descriptor_ =
        ::open(QFile::encodeName(path_).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
    if (descriptor_ < 0)
        return systemError(path_);
    const QDeadlineTimer deadline(timeoutMs);
    while (::flock(descriptor_, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK)
            return systemError(path_);
        if (deadline.hasExpired())
            return QStringLiteral("%1 is still held by another process after %2 ms").arg(path_).arg(timeoutMs);
        QThread::msleep(kRetryMs);
    }
    return std::nullopt;
}
