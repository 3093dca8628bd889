#pragma once

#include <QByteArray>
#include <QString>

// Reads one face image file: a stored face, or one the user picked. Only
// regular files of at most maxBytes are read: a folder entry may link to a
// device or a FIFO, which would never end or never answer, and a face is
// held in memory whole.
class FaceFileReader {
public:
    static constexpr qint64 maxBytes = 20LL * 1024 * 1024;

    enum class Outcome { read, refused, unreadable };

    struct Result {
        Outcome outcome = Outcome::unreadable;
        QByteArray bytes;
        // Why a refused file is not taken, as a sentence to show.
        QString reason;
    };

    static Result read(const QString& path);
};
