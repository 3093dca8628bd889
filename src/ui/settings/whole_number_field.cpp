/*
 * Provides a narrow line edit for a whole number from 1 up to maximum_, read and shown in the
 * current locale. Typing marks invalid text with a red border and a tool tip. On editingFinished,
 * committed is emitted only for a user edit that parses.
 */
#include "ui/settings/whole_number_field.h"

#include <QLocale>

WholeNumberField::WholeNumberField(QWidget* parent) : QLineEdit(parent) {
    setFixedWidth(60);
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        edited_ = true;
        setMarked(!parse(text));
    });
    connect(this, &QLineEdit::editingFinished, this, &WholeNumberField::commit);
}

void WholeNumberField::setValue(qint64 value) {
    // A value pushed in while the user is editing is ignored, so it never overwrites typing.
    if (hasFocus())
        return;
    // Locale formatting may add group separators, e.g. 12,345 in English, which parse reads back.
    setText(QLocale().toString(value));
    edited_ = false;
    setMarked(false);
}

std::optional<qint64> WholeNumberField::parse(const QString& text) const {
    bool ok = false;
    const qint64 value = QLocale().toLongLong(text.trimmed(), &ok);
    // Text that is not a number, zero, negatives and values above maximum_ are all rejected.
    if (!ok || value < 1 || value > maximum_)
        return std::nullopt;
    return value;
}

void WholeNumberField::commit() {
    // Without a user edit, losing focus or pressing Enter commits nothing.
    if (!edited_)
        return;
    edited_ = false;
    // Invalid text is dropped without a signal, and the red mark stays.
    if (const std::optional<qint64> value = parse(text()))
        emit committed(*value);
}

void WholeNumberField::setMarked(bool marked) {
    marked_ = marked;
    const QString range = maximum_ == std::numeric_limits<qint64>::max() ? QStringLiteral("from 1 up")
                                                                         : QStringLiteral("from 1 to %1").arg(maximum_);
    setToolTip(marked ? QStringLiteral("Enter a whole number %1.").arg(range) : QString());
    setStyleSheet(marked
                      ? QStringLiteral("QLineEdit { border: 1px solid #FF453A; border-radius: 4px; padding: 1px 2px; }")
                      : QString());
}

#include "moc_whole_number_field.cpp"
