/*
 * Paints the widget's whole rectangle as an antialiased rounded shape in a stored fill colour.
 * setFill swaps that colour and asks for a repaint.
 */
#include "ui/kit/rounded_panel.h"

#include <QPainter>
#include <QPainterPath>

RoundedPanel::RoundedPanel(const QColor& fill, qreal radius, QWidget* parent)
    : QWidget(parent), fill_(fill), radius_(radius) {
}

void RoundedPanel::setFill(const QColor& fill) {
    fill_ = fill;
    // Without update the new fill would show only at the next repaint caused by something else.
    update();
}

void RoundedPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), radius_, radius_);
    painter.fillPath(path, fill_);
}

#include "moc_rounded_panel.cpp"
