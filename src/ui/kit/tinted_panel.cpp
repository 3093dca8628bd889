/*
 * Fills its rounded rectangle with the widget's window-text colour at the stored opacity. The
 * colour is read at each paint, so a theme change shows at the next repaint.
 */
#include "ui/kit/tinted_panel.h"

#include "ui/kit/text_kit.h"

#include <QPainter>
#include <QPainterPath>

TintedPanel::TintedPanel(double cornerRadius, double opacity, QWidget* parent)
    : QWidget(parent), cornerRadius_(cornerRadius), opacity_(opacity) {
}

void TintedPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath panel;
    panel.addRoundedRect(QRectF(rect()), cornerRadius_, cornerRadius_);
    painter.fillPath(panel, TextKit::textColor(this, opacity_));
}
