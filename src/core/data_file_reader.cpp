#include "core/data_file_reader.h"

#include "core/data_file.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

using Outcome = DataFileReader::Outcome;
using Result = DataFileReader::Result;

constexpr qint64 mebibyte = 1024 * 1024;

Result refused(const QString& path, const QString& reason) {
    qCWarning(lcDataFile).noquote() << QStringLiteral("Refused to read %1: %2").arg(path, reason);
    return {Outcome::refused, {}, reason};
}

Result notRegular(const QString& path) {
    return refused(path, QStringLiteral("The file is not a regular file."));
}

Result tooLarge(const QString& path, qint64 maxBytes) {
    return refused(path, QStringLiteral("The file is larger than %1 MiB.").arg(maxBytes / mebibyte));
}

Result failed(const QString& reason) {
    return {Outcome::failed, {}, reason};
}

// Reads in chunks up to one byte past the limit, which tells a file that
// grew after it was looked at; nothing larger is ever held.
Result readUpToLimit(QFile& file, const QString& path, qint64 maxBytes) {
    QByteArray bytes;
    for (;;) {
        const QByteArray chunk = file.read(qMin(mebibyte, maxBytes + 1 - bytes.size()));
        if (file.error() != QFileDevice::NoError)
            return failed(file.errorString());
        if (chunk.isEmpty())
            return {Outcome::read, bytes, {}};
        bytes += chunk;
        if (bytes.size() > maxBytes)
            return tooLarge(path, maxBytes);
    }
}

}  // namespace

DataFileReader::Result DataFileReader::read(const QString& path, qint64 maxBytes) {
    // Looked at before opening, since opening some devices acts on them.
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    if (!info.isFile())
        return notRegular(path);
    // Non-blocking, so a FIFO put in the file's place meanwhile cannot stall
    // the open; the descriptor's own type is what counts.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return failed(QString::fromLocal8Bit(std::strerror(errno)));
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return notRegular(path);
    }
    if (status.st_size > maxBytes) {
        ::close(fd);
        return tooLarge(path, maxBytes);
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return failed(file.errorString());
    }
    return readUpToLimit(file, path, maxBytes);
}
