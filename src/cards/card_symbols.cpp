/*
 * Draws the cards' chevron and picture symbols with QPainter paths, and every proportion is a
 * fraction of the given font size. The two picture symbols share one frame rectangle, 1.25 times
 * as wide as it is high and centred in the target. They also share the same hill and sun shapes:
 * these are cut out of the filled version and stroked in the outline version. Each drawing
 * function saves and restores the painter, so its pen, brush and antialiasing do not reach the
 * caller.
 */
#include "cards/card_symbols.h"

#include <QPainter>
#include <QPainterPath>

namespace CardSymbols {

namespace {

QRectF frameRect(const QRectF& rect, double size) {
    const double w = size * 1.25;
    const double h = size;
    return QRectF(rect.center().x() - w / 2, rect.center().y() - h / 2, w, h);
}

QPainterPath hill(const QRectF& frame) {
    QPainterPath path;
    // The hill rises from the lower left to a peak 40 % across, dips, rises again to a second peak
    // at 72 %, and falls to the lower right, staying 15 % above the bottom.
    path.moveTo(frame.left() + frame.width() * 0.12, frame.bottom() - frame.height() * 0.15);
    path.lineTo(frame.left() + frame.width() * 0.40, frame.top() + frame.height() * 0.45);
    path.lineTo(frame.left() + frame.width() * 0.60, frame.top() + frame.height() * 0.68);
    path.lineTo(frame.left() + frame.width() * 0.72, frame.top() + frame.height() * 0.55);
    path.lineTo(frame.right() - frame.width() * 0.12, frame.bottom() - frame.height() * 0.15);
    path.closeSubpath();
    return path;
}

QRectF sun(const QRectF& frame) {
    // The sun's diameter is a fifth of the frame height, and its left edge sits 30 % of the width
    // in from the right.
    const double d = frame.height() * 0.2;
    return QRectF(frame.right() - frame.width() * 0.3, frame.top() + frame.height() * 0.18, d, d);
}

}  // namespace

void chevron(QPainter& painter, const QRectF& rect, Chevron direction, double size, const QColor& color) {
    const double halfWidth = size * 0.75;
    const double halfHeight = size * 0.16;
    const QPointF c = rect.center();
    // The middle point goes to tip and the ends to the opposite side. For Up the middle lies above
    // the centre, since screen y grows downwards, so the stroke points up.
    const double tip = direction == Chevron::Up ? -halfHeight : halfHeight;
    QPainterPath path;
    path.moveTo(c.x() - halfWidth, c.y() - tip);
    path.lineTo(c.x(), c.y() + tip);
    path.lineTo(c.x() + halfWidth, c.y() - tip);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, size * 0.16, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}

void photoFilled(QPainter& painter, const QRectF& rect, double size, const QColor& color) {
    const QRectF frame = frameRect(rect, size);
    QPainterPath body;
    body.addRoundedRect(frame, size * 0.15, size * 0.15);
    QPainterPath cutouts = hill(frame);
    cutouts.addEllipse(sun(frame));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Subtracting gives real holes, so whatever lies behind the symbol shows through the hill and
    // the sun.
    painter.fillPath(body.subtracted(cutouts), color);
    painter.restore();
}

void photoOutline(QPainter& painter, const QRectF& rect, double size, const QColor& color) {
    const QRectF frame = frameRect(rect, size);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The thin line is kept at least 1 unit wide for small sizes.
    painter.setPen(QPen(color, qMax(1.0, size * 0.03)));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(frame, size * 0.12, size * 0.12);
    painter.drawPath(hill(frame));
    painter.drawEllipse(sun(frame));
    painter.restore();
}

}  // namespace CardSymbols
