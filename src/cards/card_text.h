#pragma once

#include <QList>
#include <QString>

// "name : message", or the message alone without a name.
QString cardFullText(const QString& name, const QString& message);

// A text counted in user-perceived characters (grapheme clusters), so the
// typewriter never shows half of an emoji or a letter without its accent.
class GraphemeText {
public:
    GraphemeText() = default;
    explicit GraphemeText(const QString& text);

    const QString& text() const { return text_; }
    int count() const { return int(ends_.size()); }
    // UTF-16 length of the first n characters (clamped to the whole text).
    int prefixLength(int n) const;
    QString prefix(int n) const { return text_.left(prefixLength(n)); }

private:
    QString text_;
    QList<int> ends_;
};
