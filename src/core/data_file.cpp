/*
 * Loads, saves, appends and replaces data files. Reads go through DataFileReader with a size
 * limit. A file that is refused, fails to read or does not parse as JSON is set aside through
 * AtomicFile before the caller goes on. Whole-file writes go through AtomicFile, while append
 * opens the file itself with POSIX calls and writes the data in one call.
 */
#include "core/data_file.h"

#include "core/atomic_file.h"
#include "core/data_file_reader.h"
#include "core/fail_with.h"
#include "core/json.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

Q_LOGGING_CATEGORY(lcDataFile, "com.zuv-notch-ui.DataFile")

namespace {

QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool writeWhole(int fd, const QByteArray& data, QString* error) {
    struct stat before {};
    if (::fstat(fd, &before) != 0)
        return failWith(error, systemError());
    if (!S_ISREG(before.st_mode))
        return failWith(error, QStringLiteral("The file is not a regular file."));
    ::fchmod(fd, 0600);
    // Retried on EINTR, so a signal that arrives before any byte is written is not taken as a
    // failure.
    ssize_t written;
    do {
        written = ::write(fd, data.constData(), size_t(data.size()));
    } while (written < 0 && errno == EINTR);
    if (written == data.size())
        return true;
    QString message = written < 0 ? systemError() : QStringLiteral("short write");
    // A partial write is cut back to the size seen before it: 40 of 100 bytes appended to a
    // 1000-byte file are truncated to 1000 again.
    if (written > 0 && ::ftruncate(fd, before.st_size) != 0)
        message += QStringLiteral("; the partial write could not be cut back: ") + systemError();
    return failWith(error, message);
}

}  // namespace

std::optional<nlohmann::json> DataFile::load(const QString& path, qint64 maxBytes) {
    const DataFileReader::Result read = DataFileReader::read(path, maxBytes);
    if (read.outcome == DataFileReader::Outcome::missing)
        return std::nullopt;
    std::optional<nlohmann::json> parsed;
    // A refused or failed read leaves `parsed` empty, so it is set aside like bad JSON.
    if (read.outcome == DataFileReader::Outcome::read)
        parsed = parseJson(read.bytes);
    if (!parsed)
        AtomicFile::setAsideCorrupt(path);
    return parsed;
}

bool DataFile::save(const QString& path, const nlohmann::json& value, QString* error) {
    return AtomicFile::write(path, dumpDataFile(value), error);
}

bool DataFile::append(const QString& path, const QByteArray& data, QString* error) {
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0)
        return failWith(error, systemError());
    const bool whole = writeWhole(fd, data, error);
    ::close(fd);
    return whole;
}

QString DataFile::clearRefused(const QString& path, qint64 maxBytes) {
    if (DataFileReader::read(path, maxBytes).outcome == DataFileReader::Outcome::refused)
        AtomicFile::moveAsideCorrupt(path);
    return path;
}

bool DataFile::replace(const QString& path, const QByteArray& data, qint64 maxBytes, const Readable& readable,
                       QString* error) {
    const DataFileReader::Result existing = DataFileReader::read(path, maxBytes);
    // A missing file is neither unreadable nor tested with `readable`, so the write simply creates
    // it.
    if (existing.unreadable() || (existing.outcome == DataFileReader::Outcome::read && !readable(existing.bytes)))
        AtomicFile::setAsideCorrupt(path);
    return AtomicFile::writeIntoExistingFolder(path, data, error);
}
