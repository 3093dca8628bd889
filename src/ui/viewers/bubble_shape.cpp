/*
 * Builds a speech bubble's outline as one path: the frame shrinks by the inset on every side, a
 * rounded body fills it but leaves 3 points free on the speaker's side, and a triangle reaching
 * into that free corner is united with the body.
 */
#include "ui/viewers/bubble_shape.h"

namespace BubbleShape {

namespace {

constexpr double kCornerRadius = 4;
constexpr double kTailRoom = 3;
constexpr double kTail = 6;

}  // namespace

QPainterPath path(const QRectF& rect, bool isUser, double insetAmount) {
    const QRectF r = rect.adjusted(insetAmount, insetAmount, -insetAmount, -insetAmount);
    QPainterPath body;
    const double left = isUser ? r.left() : r.left() + kTailRoom;
    body.addRoundedRect(QRectF(left, r.top(), r.width() - kTailRoom, r.height()), kCornerRadius, kCornerRadius);
    QPainterPath tail;
    if (isUser) {
        // The tip is the frame's bottom corner, 3 points past the body's edge; the other two
        // points lie 6 in, inside the body, so the union joins them. For a 100-wide frame with no
        // inset, a user's body spans 0 to 97 and the tip sits at 100.
        tail.moveTo(r.right() - kTail, r.bottom() - kTail);
        tail.lineTo(r.right(), r.bottom());
        tail.lineTo(r.right() - kTail, r.bottom());
    } else {
        tail.moveTo(r.left() + kTail, r.bottom() - kTail);
        tail.lineTo(r.left(), r.bottom());
        tail.lineTo(r.left() + kTail, r.bottom());
    }
    tail.closeSubpath();
    return body.united(tail);
}

}  // namespace BubbleShape
