/*
 * Lays the text out with QTextLayout at the given width and records the start offset of each line
 * it produces.
 */
#include "ui/character_editor/text_wrap.h"

#include <QTextLayout>
#include <QTextOption>

namespace TextWrap {

QList<int> lineStarts(const QString& text, const QFont& font, qreal width) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QList<int> starts;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        starts.append(line.textStart());
    }
    layout.endLayout();
    // Keeps the promise of at least one line, starting at 0, when the layout yields none.
    if (starts.isEmpty())
        starts.append(0);
    return starts;
}

}  // namespace TextWrap
