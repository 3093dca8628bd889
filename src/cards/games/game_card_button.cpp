/*
 * Button that scales layout-unit geometry into widget pixels and hands painting to a stored
 * callback. The callback gets a painter that is already scaled and the button's rectangle in
 * layout units.
 */
#include "cards/games/game_card_button.h"

#include <QPainter>

GameCardButton::GameCardButton(double scale, Paint paint, QWidget* parent)
    : QAbstractButton(parent), scale_(scale), paint_(std::move(paint)) {
    setFocusPolicy(Qt::NoFocus);
}

void GameCardButton::setLayoutGeometry(const QRectF& rect) {
    setGeometry(QRectF(rect.topLeft() * scale_, rect.size() * scale_).toAlignedRect());
}

void GameCardButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(scale_, scale_);
    paint_(painter, QRectF(QPointF(0, 0), QSizeF(size()) / scale_));
}

#include "moc_game_card_button.cpp"
