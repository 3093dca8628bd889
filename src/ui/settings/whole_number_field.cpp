#include "ui/settings/whole_number_field.h"

#include <QLocale>

WholeNumberField::WholeNumberField(qint64 minimum, qint64 maximum, QWidget* parent)
    : QLineEdit(parent), minimum_(minimum), maximum_(maximum) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(this, &QLineEdit::textEdited, this, &WholeNumberField::parse);
}

void WholeNumberField::setValue(qint64 value) {
    if (hasFocus() && marked_)
        return;
    const QString shown = QString::number(value);
    if (text() != shown)
        setText(shown);
    setMarked(false);
}

// Digit grouping of the user's locale is accepted, as it is shown elsewhere.
void WholeNumberField::parse(const QString& text) {
    bool ok = false;
    const qint64 value = QLocale().toLongLong(text.trimmed(), &ok);
    const bool valid = ok && value >= minimum_ && value <= maximum_;
    setMarked(!valid);
    if (valid)
        emit valueEdited(value);
}

void WholeNumberField::setMarked(bool marked) {
    marked_ = marked;
    setStyleSheet(marked ? QStringLiteral("QLineEdit { border: 1px solid #E5484D; border-radius: 4px; }") : QString());
    setToolTip(marked ? tr("Enter a whole number from %1 to %2.").arg(minimum_).arg(maximum_) : QString());
}
