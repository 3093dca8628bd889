#pragma once

#include <QByteArray>
#include <QString>

// Reads a whole data file the user may have put in place by hand. Only a
// regular file of at most `maxBytes` is read: an entry may be a FIFO, which
// never answers, or a link to a device such as /dev/zero, which never ends,
// and a data file is held in memory whole. Each reader picks a limit far above
// any real file of its kind. Refusals are logged here, so a reader only
// decides what an unreadable file means to it.
class DataFileReader {
public:
    enum class Outcome { missing, read, refused, failed };

    struct Result {
        Outcome outcome = Outcome::missing;
        QByteArray bytes;
        // Why the file was refused or could not be read, as a sentence to show.
        QString reason;

        // There is a file, but what it holds is not known.
        bool unreadable() const { return outcome == Outcome::refused || outcome == Outcome::failed; }
    };

    static Result read(const QString& path, qint64 maxBytes);
};
