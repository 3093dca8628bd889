#pragma once

#include <QPainterPath>
#include <QRectF>

// A speech bubble: a rounded rectangle 3 points narrower than its frame and
// a tail out of the bottom corner on the speaker's side (right for the user).
namespace BubbleShape {

QPainterPath path(const QRectF& rect, bool isUser, double insetAmount = 0);

}  // namespace BubbleShape
