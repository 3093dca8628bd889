#pragma once

#include <QPainterPath>
#include <QRectF>

// The rectangle and bottom-corner arcs both card outlines are traced from.
// Qt's arc angles turn counter-clockwise on screen, hence the explicit direction.
class NotchOutlineGeometry {
public:
    enum Direction { Clockwise, CounterClockwise };

    NotchOutlineGeometry(const QRectF& rect, double cornerRadius, double insetAmount);

    // Clockwise goes from the right side to the bottom edge; counter-clockwise
    // from the bottom edge up to the right side.
    void bottomRightCorner(QPainterPath& path, Direction direction) const;
    // Clockwise goes from the bottom edge up to the left side; counter-clockwise
    // from the left side to the bottom edge.
    void bottomLeftCorner(QPainterPath& path, Direction direction) const;

    QRectF r;
    double radius = 0;
};
