/*
 * Makes the card's text field: a frameless, transparent QLineEdit in the pixel font, placed and
 * measured in the card's layout units.
 */
#include "cards/card_line_edit.h"

#include "platform/pixel_font.h"

#include <QFontMetricsF>

CardLineEdit::CardLineEdit(double fontSize, double scale, QWidget* parent) : QLineEdit(parent), scale_(scale) {
    setFrame(false);
    setFont(PixelFont::font(fontSize * scale));
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setTextMargins(0, 0, 0, 0);
    QPalette p = palette();
    p.setColor(QPalette::Base, Qt::transparent);
    setPalette(p);
    setAutoFillBackground(false);
    setStyleSheet("QLineEdit { background: transparent; border: none; padding: 0px; }");
}

void CardLineEdit::setTextColor(const QColor& color) {
    QPalette p = palette();
    p.setColor(QPalette::Text, color);
    setPalette(p);
}

void CardLineEdit::setLayoutGeometry(const QRectF& rect) {
    // Layout units times the scale give pixels, and toAlignedRect rounds outward so the field
    // never falls short of its rectangle.
    const QRectF scaled(rect.topLeft() * scale_, rect.size() * scale_);
    setGeometry(scaled.toAlignedRect());
}

double CardLineEdit::layoutHeight() const {
    // The font is already scaled, so its height plus 4 pixels of room is divided back by the scale
    // into layout units.
    return (QFontMetricsF(font()).height() + 4) / scale_;
}

#include "moc_card_line_edit.cpp"
