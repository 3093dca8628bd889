/*
 * Traces the border as an open path. It runs down the left side from 20 below the top, around both
 * rounded bottom corners counter-clockwise, and up the right side.
 */
#include "cards/notch_border_shape.h"

#include "cards/notch_outline_geometry.h"

namespace {
constexpr double openTop = 20;
}

QPainterPath NotchBorderShape::path(const QRectF& rect) const {
    const NotchOutlineGeometry g(rect, cornerRadius, insetAmount);
    QPainterPath path;
    path.moveTo(g.r.left(), g.r.top() + openTop);
    path.lineTo(g.r.left(), g.r.bottom() - g.radius);
    g.bottomLeftCorner(path, NotchOutlineGeometry::CounterClockwise);
    path.lineTo(g.r.right() - g.radius, g.r.bottom());
    g.bottomRightCorner(path, NotchOutlineGeometry::CounterClockwise);
    // No closeSubpath, so the top edge and the top 20 of each side are left unstroked.
    path.lineTo(g.r.right(), g.r.top() + openTop);
    return path;
}
