/*
 * Joins a speaker name to its message, and indexes text by grapheme cluster. Each cluster's end
 * offset is stored, so prefixes are cut only at cluster boundaries.
 */
#include "cards/card_text.h"

#include <QTextBoundaryFinder>

QString cardFullText(const QString& name, const QString& message) {
    if (name.isEmpty())
        return message;
    return name + " : " + message;
}

GraphemeText::GraphemeText(const QString& text) : text_(text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text_);
    while (finder.toNextBoundary() > 0)
        ends_.append(finder.position());
}

int GraphemeText::prefixLength(int n) const {
    if (n <= 0)
        return 0;
    if (n >= count())
        return int(text_.size());
    // For example, "é" written as e plus a combining accent gives ends_ {2}, so prefixLength(1) is
    // 2.
    return ends_[n - 1];
}
