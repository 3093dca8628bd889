/*
 * Renders NotchDropdownShape and NotchBorderShape paths into a 100 by 80 image and probes single
 * pixels, counting one as painted when its alpha is above 128. The dropdown shape is filled and
 * checked for square top corners, for bottom corners rounded only when the radius exceeds the
 * inset, and for bounds shrunk by the inset. The border shape is stroked and checked to be an open
 * outline with no top edge and rounded bottom corners.
 */
#include "cards/notch_border_shape.h"
#include "cards/notch_dropdown_shape.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>

namespace {

const QRectF box(0, 0, 100, 80);

QImage render(const QPainterPath& path, bool stroke) {
    QImage image(100, 80, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    if (stroke) {
        painter.setPen(QPen(Qt::white, 2));
        painter.drawPath(path);
    } else {
        painter.fillPath(path, Qt::white);
    }
    return image;
}

bool painted(const QImage& image, int x, int y) {
    return qAlpha(image.pixel(x, y)) > 128;
}

struct CornerCase {
    double radius;
    double inset;
    bool rounded;
};

class DropdownCorners : public ::testing::TestWithParam<CornerCase> {};

TEST_P(DropdownCorners, SquareTopAndBottomRoundedOnlyWhenRadiusExceedsInset) {
    const auto c = GetParam();
    const QImage image = render(NotchDropdownShape{c.radius, c.inset}.path(box), false);
    // lo sits one pixel inside the inset edge. For inset 4 the probes are x 5 and 94, and y 5 and
    // 74.
    const int lo = int(c.inset) + 1;
    EXPECT_TRUE(painted(image, lo, lo));
    EXPECT_TRUE(painted(image, 98 - int(c.inset), lo));
    // The bottom corner pixels are painted only when the corner stays square. For example, radius
    // 4 with inset 4 gives no rounding.
    EXPECT_EQ(painted(image, lo, 78 - int(c.inset)), !c.rounded);
    EXPECT_EQ(painted(image, 98 - int(c.inset), 78 - int(c.inset)), !c.rounded);
    EXPECT_TRUE(painted(image, 50, 40));
    // With inset 0 or 1 the pixel at (0,0) lies on the shape, so it is checked only for larger
    // insets.
    if (c.inset > 1) {
        EXPECT_FALSE(painted(image, 0, 0));
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, DropdownCorners,
                         ::testing::Values(CornerCase{20, 0, true}, CornerCase{20, 4, true}, CornerCase{4, 4, false},
                                           CornerCase{3, 6, false}, CornerCase{0, 0, false}));

TEST(NotchDropdownShape, OutlineSpansTheInsetRectangle) {
    const QPainterPath path = NotchDropdownShape{20, 5}.path(box);
    // Inset 5 on every side gives 90 by 70 starting at (5,5), and the path starts at that top-left
    // point.
    EXPECT_EQ(path.boundingRect(), QRectF(5, 5, 90, 70));
    EXPECT_EQ(path.elementAt(0), QPointF(5, 5));
}

TEST(NotchDropdownShape, InsetAddsToTheExistingInset) {
    // inset(2) on an inset of 1.5 gives 3.5 and leaves the radius at 20.
    const NotchDropdownShape shape = NotchDropdownShape{20, 1.5}.inset(2);
    EXPECT_DOUBLE_EQ(shape.cornerRadius, 20);
    EXPECT_DOUBLE_EQ(shape.insetAmount, 3.5);
}

TEST(NotchBorderShape, StrokeLeavesTheTopOpen) {
    const QPainterPath path = NotchBorderShape{20, 1}.path(box);
    const QImage image = render(path, true);
    EXPECT_FALSE(painted(image, 50, 1)) << "top edge";
    EXPECT_FALSE(painted(image, 1, 10)) << "top of the left side";
    EXPECT_FALSE(painted(image, 99 - 1, 10)) << "top of the right side";
    EXPECT_TRUE(painted(image, 1, 40));
    EXPECT_TRUE(painted(image, 98, 40));
    EXPECT_TRUE(painted(image, 50, 78));
    // (2,77) lies inside the bottom-left corner of the box but outside an outline rounded with
    // radius 20.
    EXPECT_FALSE(painted(image, 2, 77)) << "bottom-left corner is rounded";
    // The path begins at (1,21) and ends at (99,21) without returning, so the top edge and the top
    // of each side are never stroked.
    EXPECT_NE(path.elementAt(0), path.elementAt(path.elementCount() - 1));
    EXPECT_EQ(QPointF(path.elementAt(0)), QPointF(1, 21));
    EXPECT_EQ(path.currentPosition(), QPointF(99, 21));
}

TEST(NotchBorderShape, SquareCornersWhenRadiusWithinInset) {
    // Radius 2 within inset 2 gives square bottom corners, painted right at (2,78) and (98,78).
    const QImage image = render(NotchBorderShape{2, 2}.path(box), true);
    EXPECT_TRUE(painted(image, 2, 78));
    EXPECT_TRUE(painted(image, 98, 78));
}

}  // namespace
