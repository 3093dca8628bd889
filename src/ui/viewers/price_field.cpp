/*
 * Turns typed text into a finite, non-negative price and shows prices back with two decimals in
 * the current locale. When editing finishes, commit parses the text. Good input is shown again in
 * normalised form and emitted. Bad input marks the field with a red border. While the field is
 * marked, showPrice leaves the rejected text alone, until the user types again and the mark
 * clears.
 */
#include "ui/viewers/price_field.h"
#include "ui/kit/text_kit.h"

#include <cmath>

std::optional<double> PriceField::parsePrice(const QString& text, const QLocale& locale) {
    bool ok = false;
    const double price = locale.toDouble(text.trimmed(), &ok);
    // Text that parses but is infinite, NaN or below zero is rejected exactly like text that does
    // not parse.
    if (!ok || !std::isfinite(price) || price < 0)
        return std::nullopt;
    return price;
}

PriceField::PriceField(QWidget* parent) : QLineEdit(parent) {
    setFixedWidth(60);
    setFont(TextKit::monospaceFont(10));
    setPlaceholderText(QStringLiteral("$/M"));
    setAlignment(Qt::AlignRight);
    setMarked(false);
    connect(this, &QLineEdit::editingFinished, this, &PriceField::commit);
    // Any keystroke clears the mark, so once focus leaves, an outside showPrice may replace the
    // text again.
    connect(this, &QLineEdit::textEdited, this, [this] { setMarked(false); });
}

void PriceField::showPrice(double price) {
    if (hasFocus() || marked_)
        return;
    setText(QLocale().toString(price, 'f', 2));
}

void PriceField::commit() {
    const std::optional<double> price = parsePrice(text());
    if (!price) {
        setMarked(true);
        return;
    }
    setMarked(false);
    setText(QLocale().toString(*price, 'f', 2));
    emit priceCommitted(*price);
}

void PriceField::setMarked(bool marked) {
    marked_ = marked;
    setStyleSheet(
        marked ? QStringLiteral("QLineEdit { border: 1px solid #FF453A; border-radius: 4px; padding: 1px 3px; }")
               : QStringLiteral("QLineEdit { border: 1px solid palette(mid); border-radius: 4px; padding: 1px 3px; }"));
}

#include "moc_price_field.cpp"
