#pragma once

#include <QPainterPath>
#include <QRectF>

// The outline every notch card is filled with: square at the top, where it
// meets the notch, rounded at the two bottom corners.
struct NotchDropdownShape {
    double cornerRadius = 0;
    double insetAmount = 0;

    QPainterPath path(const QRectF& rect) const;
    // A copy drawn further inside, so a border can be stroked within the outline.
    NotchDropdownShape inset(double amount) const;
};
