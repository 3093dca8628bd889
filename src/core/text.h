#pragma once

// Lengths as users see them: in grapheme clusters, so an emoji sequence or a
// letter with its accents counts once and a cut never splits one.

#include <QString>
#include <QStringList>

qsizetype graphemeCount(const QString& text);

// The first `count` clusters of `text` (all of it when shorter).
QString leftGraphemes(const QString& text, qsizetype count);

// Each cluster on its own, e.g. to reveal text one visible character at a time.
QStringList graphemeClusters(const QString& text);

// The lines of a text, split at every line break: LF, CR LF or a lone CR.
QStringList textLines(const QString& text);

// The text with every line break as the Unicode line separator, the only
// break a text layout starts a new line at. A break stays one cluster, so
// counts and cuts mean the same before and after.
QString withLineSeparators(const QString& text);
