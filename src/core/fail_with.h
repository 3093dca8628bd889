#pragma once

#include <QString>

// For functions that answer `false` and leave the reason in the caller's
// optional text.
inline bool failWith(QString* error, const QString& message) {
    if (error)
        *error = message;
    return false;
}
