#pragma once

#include <QFont>
#include <QList>
#include <QString>

// How a text breaks into lines at a width, as the editor's wrapping fields
// and labels draw it: at word boundaries, else anywhere.
namespace TextWrap {

// Where each line of `text` starts; one line at least.
QList<int> lineStarts(const QString& text, const QFont& font, qreal width);

}  // namespace TextWrap
