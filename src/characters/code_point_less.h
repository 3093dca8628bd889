#pragma once

#include <QString>

// Orders names by Unicode code point, case-sensitive, so upper-case names come
// first. QString's own operator< compares UTF-16 units, which puts characters
// beyond the Basic Multilingual Plane before U+E000..U+FFFF.
struct CodePointLess {
    bool operator()(const QString& left, const QString& right) const;
};
