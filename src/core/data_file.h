#pragma once

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcDataFile)

// Data files: sorted pretty-printed atomic writes of JSON, reads that keep a
// damaged file safe before the caller falls back to defaults, and
// replacements that keep a file the app never understood.
class DataFile {
public:
    // Tells whether the bytes of a file are something its reader understands.
    using Readable = std::function<bool(const QByteArray&)>;

    // The parsed file, or std::nullopt when it is missing or unreadable (not
    // JSON, or refused by DataFileReader for `maxBytes`). An unreadable file
    // has already been set aside (AtomicFile::setAsideCorrupt) when this
    // returns, so the caller can go on with defaults and save. Callers whose
    // own decoding of the JSON fails set the file aside themselves.
    static std::optional<nlohmann::json> load(const QString& path, qint64 maxBytes);

    static bool save(const QString& path, const nlohmann::json& value, QString* error = nullptr);

    // Writes `data` over the file at `path`, whose folder must already exist
    // (AtomicFile::writeIntoExistingFolder). A file there that cannot be read
    // within `maxBytes`, or whose bytes `readable` turns down, is set aside
    // first: it may be a hand edit the app never understood.
    // Adds `data` at the end of the file at `path`, creating it (0600) in its
    // existing folder when missing. One write: a short one is cut off again,
    // so a full disk never leaves half a record for the next to continue.
    // Only a regular file is written to; a FIFO in its place would block the
    // open until some reader came.
    static bool append(const QString& path, const QByteArray& data, QString* error = nullptr);

    static bool replace(const QString& path, const QByteArray& data, qint64 maxBytes, const Readable& readable,
                        QString* error = nullptr);

    // For a file whose reader opens it by itself (QSettings reads the whole
    // file, blocking): a file there that DataFileReader refuses for
    // `maxBytes` is moved aside (AtomicFile::moveAsideCorrupt), so the reader
    // starts from nothing instead of hanging on it. Returns `path`.
    static QString clearRefused(const QString& path, qint64 maxBytes);
};
