#pragma once

#include <QByteArray>

// JSON text nested `depth` levels deep around `inner`, for the depth limit of
// every parser that reads text from outside.
inline QByteArray nestedArrays(int depth, const QByteArray& inner = {}) {
    return QByteArray(depth, '[') + inner + QByteArray(depth, ']');
}

inline QByteArray nestedObjects(int depth, const QByteArray& inner = "1") {
    if (depth == 0)
        return inner;
    return QByteArray("{\"a\":").repeated(depth) + inner + QByteArray(depth, '}');
}
