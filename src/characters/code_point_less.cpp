#include "characters/code_point_less.h"

#include <QStringView>

bool CodePointLess::operator()(const QString& left, const QString& right) const {
    auto a = QStringView(left).cbegin();
    auto b = QStringView(right).cbegin();
    const auto aEnd = QStringView(left).cend();
    const auto bEnd = QStringView(right).cend();
    while (a != aEnd && b != bEnd) {
        if (*a != *b) {
            // Surrogates (U+D800..U+DFFF) encode code points above U+FFFF, so
            // they rank above every other UTF-16 unit.
            const bool aHigh = a->isSurrogate();
            const bool bHigh = b->isSurrogate();
            if (aHigh != bHigh)
                return bHigh;
            return a->unicode() < b->unicode();
        }
        ++a;
        ++b;
    }
    return a == aEnd && b != bEnd;
}
