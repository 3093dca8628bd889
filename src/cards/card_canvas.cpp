/*
 * Draws the card's paint callback with antialiasing, scaled to layout units, on a translucent
 * widget.
 */
#include "cards/card_canvas.h"

#include <QPainter>

CardCanvas::CardCanvas(double scale, Paint paint, QWidget* parent)
    : QWidget(parent), scale_(scale), paint_(std::move(paint)) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void CardCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(scale_, scale_);
    paint_(painter);
}

#include "moc_card_canvas.cpp"
