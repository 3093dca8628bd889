/*
 * A plain-text editor for one memory line that sizes its own height to its wrapped text. fitHeight
 * runs on every text change and resize, using wrappedLines, which counts lines itself through
 * TextWrap. The height is clamped between one line and maximumLines; the vertical scroll bar
 * appears only beyond that. Return and Enter emit submitted instead of inserting a line break.
 */
#include "ui/character_editor/memory_edit_field.h"

#include "ui/character_editor/text_wrap.h"
#include "ui/kit/text_kit.h"

#include <QKeyEvent>
#include <QTextBlock>

#include <algorithm>
#include <cmath>

MemoryEditField::MemoryEditField(const QString& text, QWidget* parent) : QPlainTextEdit(text, parent) {
    setPlaceholderText(QStringLiteral("Memory\u2026"));
    setFont(TextKit::font(12));
    setTabChangesFocus(true);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QPlainTextEdit::textChanged, this, &MemoryEditField::fitHeight);
    // Puts the cursor after the existing text, ready to extend it.
    moveCursor(QTextCursor::End);
    // Sizes the field before it is first shown, when no textChanged has fired yet.
    fitHeight();
}

// The document's own line count lags until it is painted, so the lines
// are counted here.
int MemoryEditField::wrappedLines() const {
    // The width text wraps in: the viewport less the document margin on each side.
    const qreal width = viewport()->width() - 2 * document()->documentMargin();
    int lines = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        lines += int(TextWrap::lineStarts(block.text(), font(), width).size());
    return lines;
}

int MemoryEditField::visibleLines() const {
    // An empty field still keeps one line of height.
    return std::clamp(wrappedLines(), 1, maximumLines);
}

void MemoryEditField::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    // A new width changes where lines wrap, so the height is recomputed.
    fitHeight();
}

void MemoryEditField::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit submitted();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void MemoryEditField::fitHeight() {
    const QMargins margins = contentsMargins();
    const int padding = int(std::ceil(2 * document()->documentMargin()));
    // Example: 3 lines at a line spacing of 16 with a document margin of 4 give 48 + 8, plus the
    // top and bottom contents margins.
    setFixedHeight(visibleLines() * fontMetrics().lineSpacing() + padding + margins.top() + margins.bottom());
    // The scroll bar shows only when the text holds more lines than the capped height fits.
    setVerticalScrollBarPolicy(wrappedLines() > maximumLines ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

#include "moc_memory_edit_field.cpp"
