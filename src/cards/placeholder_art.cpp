/*
 * Paints the placeholder for a card image that is missing, plus the spinner laid over it while
 * loading.
 */
#include "cards/placeholder_art.h"

#include "cards/card_symbols.h"

#include <QPainter>

namespace PlaceholderArt {

void paint(QPainter& painter, const QRectF& rect) {
    painter.fillRect(rect, QColor(0, 0, 0, 153));
    CardSymbols::photoOutline(painter, rect, 32, QColor(255, 255, 255, 64));
}

void paintSpinner(QPainter& painter, const QRectF& rect, int angle) {
    const double d = 18;
    const QRectF ring(rect.center().x() - d / 2, rect.center().y() - d / 2, d, d);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(255, 255, 255, 128), 2.2, Qt::SolidLine, Qt::RoundCap));
    // Qt takes arc angles in sixteenths of a degree. Negating the start makes a growing angle turn
    // the 270-degree arc clockwise.
    painter.drawArc(ring, -angle * 16, 270 * 16);
    painter.restore();
}

}  // namespace PlaceholderArt
