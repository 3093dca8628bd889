#pragma once

#include <QByteArray>
#include <QString>

// Private files written all-or-nothing: a crash mid-write leaves the old
// content, never a torn file.
class AtomicFile {
public:
    // Writes `data` to `path` (0600), creating missing parent folders (0700).
    // On failure returns false and, when given, fills `error`.
    static bool write(const QString& path, const QByteArray& data, QString* error = nullptr);
    // Like write, but never creates the file's folder: a file of a folder the
    // user removed must not bring the folder back.
    static bool writeIntoExistingFolder(const QString& path, const QByteArray& data, QString* error = nullptr);

    // Copies an unreadable file to "<name>.corrupt-<timestamp>" so a later
    // write of defaults cannot destroy what the user had. An entry that is
    // not a regular file (a FIFO, a link to a device) is moved there instead,
    // since copying it would never end. Returns the copy's path, or an empty
    // string when there was nothing to copy or copying failed.
    static QString setAsideCorrupt(const QString& path);
    // Moves the entry itself (a link, not its target) to
    // "<name>.corrupt-<timestamp>", for a file that must not stay where it is.
    static QString moveAsideCorrupt(const QString& path);
};
