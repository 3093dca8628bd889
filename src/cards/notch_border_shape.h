#pragma once

#include <QPainterPath>
#include <QRectF>

// The card outline left open at the top: stroked as a border, it leaves the
// edge under the notch and the top 20 points of both sides undrawn.
struct NotchBorderShape {
    double cornerRadius = 0;
    double insetAmount = 0;

    QPainterPath path(const QRectF& rect) const;
};
