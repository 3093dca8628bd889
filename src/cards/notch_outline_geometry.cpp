/*
 * Shrinks a rectangle by the inset amount on all sides and draws its two bottom corners as quarter
 * arcs, in either direction, so both outlines share the same corner geometry.
 */
#include "cards/notch_outline_geometry.h"

#include <algorithm>

NotchOutlineGeometry::NotchOutlineGeometry(const QRectF& rect, double cornerRadius, double insetAmount)
    : r(rect.adjusted(insetAmount, insetAmount, -insetAmount, -insetAmount)),
      radius(std::max(0.0, cornerRadius - insetAmount)) {
}

void NotchOutlineGeometry::bottomRightCorner(QPainterPath& path, Direction direction) const {
    // A zero radius gives a square corner.
    if (radius <= 0) {
        path.lineTo(r.bottomRight());
        return;
    }
    // In Qt, angle 0 points right and angles grow counter-clockwise on screen, so a clockwise turn
    // from 0 uses sweep -90.
    const QRectF box(r.right() - 2 * radius, r.bottom() - 2 * radius, 2 * radius, 2 * radius);
    if (direction == Clockwise)
        path.arcTo(box, 0, -90);
    else
        path.arcTo(box, 270, 90);
}

void NotchOutlineGeometry::bottomLeftCorner(QPainterPath& path, Direction direction) const {
    if (radius <= 0) {
        path.lineTo(r.bottomLeft());
        return;
    }
    const QRectF box(r.left(), r.bottom() - 2 * radius, 2 * radius, 2 * radius);
    if (direction == Clockwise)
        path.arcTo(box, 270, -90);
    else
        path.arcTo(box, 180, 90);
}
