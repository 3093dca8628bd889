/*
 * Implements the scaled card button: geometry and painting convert between layout units and screen
 * pixels, and hover state is kept for the paint callback.
 */
#include "cards/card_button.h"

#include <QPainter>

CardButton::CardButton(double scale, Paint paint, QWidget* parent)
    : QAbstractButton(parent), scale_(scale), paint_(std::move(paint)) {
    // Clicks never take focus away from the card's text field.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
}

void CardButton::setLayoutGeometry(const QRectF& rect) {
    const QRectF scaled(rect.topLeft() * scale_, rect.size() * scale_);
    // Example at scale 0.515: (100, 20, 50, 30) becomes (51.5, 10.3, 25.75, 15.45), rounded
    // outward to (51, 10, 27, 16).
    setGeometry(scaled.toAlignedRect());
}

void CardButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(scale_, scale_);
    // The rectangle passed in is the widget size divided by the scale, so paint code works in
    // unscaled units.
    paint_(painter, QRectF(0, 0, width() / scale_, height() / scale_), *this);
}

void CardButton::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CardButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

#include "moc_card_button.cpp"
