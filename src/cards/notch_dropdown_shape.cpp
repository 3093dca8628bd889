/*
 * Traces the closed fill outline clockwise: along the square top edge, down the right side, and
 * around both rounded bottom corners. closeSubpath then supplies the left side.
 */
#include "cards/notch_dropdown_shape.h"

#include "cards/notch_outline_geometry.h"

QPainterPath NotchDropdownShape::path(const QRectF& rect) const {
    const NotchOutlineGeometry g(rect, cornerRadius, insetAmount);
    QPainterPath path;
    path.moveTo(g.r.topLeft());
    path.lineTo(g.r.topRight());
    path.lineTo(g.r.right(), g.r.bottom() - g.radius);
    g.bottomRightCorner(path, NotchOutlineGeometry::Clockwise);
    path.lineTo(g.r.left() + g.radius, g.r.bottom());
    g.bottomLeftCorner(path, NotchOutlineGeometry::Clockwise);
    path.closeSubpath();
    return path;
}

NotchDropdownShape NotchDropdownShape::inset(double amount) const {
    // Insets add up: inset(2).inset(3) gives insetAmount + 5. The corner radius is kept here and
    // reduced by the geometry class.
    return {cornerRadius, insetAmount + amount};
}
