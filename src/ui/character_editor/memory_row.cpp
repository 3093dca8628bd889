/*
 * Builds one numbered memory row in one of two modes. Both public constructors go through the
 * private one, which lays out the right-aligned number label. Then exactly one of two calls
 * finishes the row: showText adds the clamped text and a delete button, or showEditor adds the
 * edit field with save and cancel buttons. So textView_ and editField_ are never both set. The row
 * keeps no model: clicks, edits and submissions leave as signals, and whoever listens decides what
 * to rebuild.
 */
#include "ui/character_editor/memory_row.h"

#include "ui/character_editor/clamped_label.h"
#include "ui/character_editor/memory_edit_field.h"
#include "ui/kit/glyphs.h"
#include "ui/kit/palette.h"
#include "ui/kit/text_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace {

using TextKit::Tone;

// The label has a fixed width, so every row's text starts at the same x whatever its number,
// whether "9." or "10.".
constexpr int kNumberWidth = 24;
// The line limit handed to ClampedLabel for the read-only text; the edit field has its own limit,
// MemoryEditField::maximumLines.
constexpr int kMaximumTextLines = 3;
// An auto-raised button draws no frame until hovered, so the icon sits flat in the row; the icon
// is a square of `size` pixels.
QToolButton* plainButton(const QIcon& icon, int size, const QString& toolTip) {
    auto* button = new QToolButton;
    button->setIcon(icon);
    button->setIconSize(QSize(size, size));
    button->setAutoRaise(true);
    button->setToolTip(toolTip);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

}  // namespace

// The number shown is 1-based, so index 0 shows "1.". Any engaged `editText`, even an empty one,
// opens the editor instead of the text.
MemoryRow::MemoryRow(int index, const QString& text, const std::optional<QString>& editText, QWidget* parent)
    : MemoryRow(index, QStringLiteral("%1.").arg(index + 1), parent) {
    if (editText)
        showEditor(*editText);
    else
        showText(text);
}

// The row has no parent and index -1, so the caller owns it until it is placed in a layout; it
// shows "+" instead of a number.
MemoryRow* MemoryRow::detachedEdit(const QString& editText) {
    auto* row = new MemoryRow(-1, QStringLiteral("+"), nullptr);
    row->showEditor(editText);
    return row;
}

// The layout is built on `this`, so it becomes the row's own layout. The number is top-aligned so
// it stays beside the first line when the text wraps.
MemoryRow::MemoryRow(int index, const QString& number, QWidget* parent) : QWidget(parent), index_(index) {
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(0, 3, 0, 3);
    row_->setSpacing(8);
    QLabel* label = TextKit::label(number, TextKit::monospaceFont(11, QFont::Bold), Tone::tertiary);
    label->setObjectName(QStringLiteral("memoryNumber"));
    label->setWordWrap(false);
    label->setFixedWidth(kNumberWidth);
    label->setAlignment(Qt::AlignRight | Qt::AlignTop);
    row_->addWidget(label, 0, Qt::AlignTop);
}

void MemoryRow::showText(const QString& text) {
    textView_ = new ClampedLabel(text, kMaximumTextLines);
    textView_->setFont(TextKit::font(12));
    textView_->setToolTip(QStringLiteral("Click to edit"));
    textView_->setCursor(Qt::PointingHandCursor);
    // index_ is read when the click happens, and the lambda is tied to `this`, so it dies with the
    // row.
    connect(textView_, &ClampedLabel::clicked, this, [this] { emit editRequested(index_); });
    QColor red = SystemColor::redDark;
    red.setAlphaF(0.7);
    QToolButton* remove = plainButton(Glyphs::icon(Glyphs::Glyph::trash, red, 11), 11,
                                      QStringLiteral("Delete memory #%1").arg(index_ + 1));
    remove->setObjectName(QStringLiteral("deleteMemory"));
    connect(remove, &QToolButton::clicked, this, [this] { emit deleteRequested(index_); });
    row_->addWidget(textView_, 1, Qt::AlignTop);
    row_->addWidget(remove, 0, Qt::AlignTop);
}

void MemoryRow::showEditor(const QString& editText) {
    editField_ = new MemoryEditField(editText);
    // Sends the whole text on every change, so a listener can hold the draft without reaching into
    // the field.
    connect(editField_, &MemoryEditField::textChanged, this,
            [this] { emit editTextChanged(editField_->toPlainText()); });
    // Enter in the field and the Save button both emit the same argument-less signal; the text has
    // to come from editTextChanged or editField().
    connect(editField_, &MemoryEditField::submitted, this, &MemoryRow::saveRequested);
    QToolButton* save =
        plainButton(Glyphs::icon(Glyphs::Glyph::checkDisc, SystemColor::green, 13), 13, QStringLiteral("Save"));
    save->setObjectName(QStringLiteral("saveMemory"));
    connect(save, &QToolButton::clicked, this, &MemoryRow::saveRequested);
    QToolButton* cancel = plainButton(Glyphs::icon(Glyphs::Glyph::crossDisc, TextKit::toned(this, Tone::secondary), 13),
                                      13, QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("cancelMemory"));
    connect(cancel, &QToolButton::clicked, this, &MemoryRow::cancelRequested);
    row_->addWidget(editField_, 1, Qt::AlignTop);
    row_->addWidget(save, 0, Qt::AlignTop);
    row_->addWidget(cancel, 0, Qt::AlignTop);
}

#include "moc_memory_row.cpp"
