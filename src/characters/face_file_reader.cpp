#include "characters/face_file_reader.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

FaceFileReader::Result refused(const QString& reason) {
    return {FaceFileReader::Outcome::refused, {}, reason};
}

FaceFileReader::Result notRegular() {
    return refused(QStringLiteral("The file is not a regular file."));
}

FaceFileReader::Result tooLarge() {
    return refused(QStringLiteral("The file is larger than %1 MiB.").arg(FaceFileReader::maxBytes / (1024 * 1024)));
}

// Reads in chunks up to one byte past the limit, which tells a file that
// grew after it was looked at; nothing larger is ever held.
FaceFileReader::Result readUpToLimit(QFile& file) {
    constexpr qint64 chunkBytes = 1024 * 1024;
    QByteArray bytes;
    for (;;) {
        const QByteArray chunk = file.read(qMin(chunkBytes, FaceFileReader::maxBytes + 1 - bytes.size()));
        if (file.error() != QFileDevice::NoError)
            return {};
        if (chunk.isEmpty())
            return {FaceFileReader::Outcome::read, bytes, {}};
        bytes += chunk;
        if (bytes.size() > FaceFileReader::maxBytes)
            return tooLarge();
    }
}

}  // namespace

FaceFileReader::Result FaceFileReader::read(const QString& path) {
    // Looked at before opening, since opening some devices acts on them.
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    if (!info.isFile())
        return notRegular();
    // Non-blocking, so a FIFO put in the file's place meanwhile cannot stall
    // the open; the descriptor's own type is what counts.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return notRegular();
    }
    if (status.st_size > maxBytes) {
        ::close(fd);
        return tooLarge();
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {};
    }
    return readUpToLimit(file);
}
