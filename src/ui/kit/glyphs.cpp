/*
 * Draws a small set of line icons with QPainter in a 16 × 16 coordinate box. paint() saves the
 * painter, centres and scales the largest square in the target rect onto that box, sets a
 * round-capped 1.3-unit pen in the given colour and calls one drawing function per Glyph;
 * restore() then undoes the transform, pen, brush, font and composition mode those functions
 * change. icon() renders the same drawing into transparent pixmaps at device pixel ratios 1 and 2
 * and gathers them in one QIcon, so it stays sharp on high-density screens.
 */
#include "ui/kit/glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>
#include <initializer_list>

namespace Glyphs {

namespace {

// Every glyph is drawn in a 16 × 16 box and scaled to the square asked for.
constexpr double kBox = 16;

// A circle with three horizontal bars that narrow downwards.
void filter(QPainter& painter) {
    painter.drawEllipse(QRectF(1, 1, 14, 14));
    painter.drawLine(QLineF(4.5, 5.5, 11.5, 5.5));
    painter.drawLine(QLineF(5.5, 8, 10.5, 8));
    painter.drawLine(QLineF(7, 10.5, 9, 10.5));
}

// A tag: a pentagon pointing right with a hole near the top-left corner.
void tag(QPainter& painter) {
    QPainterPath path;
    path.moveTo(2, 2);
    path.lineTo(8.5, 2);
    path.lineTo(14.5, 8);
    path.lineTo(8.5, 14);
    path.lineTo(2, 7.5);
    path.closeSubpath();
    painter.drawPath(path);
    painter.drawEllipse(QPointF(5.2, 5.2), 1, 1);
}

// A lid line with a handle above it, a bin that narrows towards the bottom, and two inner strokes.
void trash(QPainter& painter) {
    painter.drawLine(QLineF(2, 4, 14, 4));
    painter.drawLine(QLineF(6, 4, 6.5, 2));
    painter.drawLine(QLineF(6.5, 2, 9.5, 2));
    painter.drawLine(QLineF(9.5, 2, 10, 4));
    QPainterPath bin;
    bin.moveTo(3.5, 4);
    bin.lineTo(4.5, 14.5);
    bin.lineTo(11.5, 14.5);
    bin.lineTo(12.5, 4);
    painter.drawPath(bin);
    painter.drawLine(QLineF(6.5, 6.5, 6.8, 12));
    painter.drawLine(QLineF(9.5, 6.5, 9.2, 12));
}

// d = radius / √2 puts the handle's start on the rim at 45° down-right; the handle reaches 0.8 ×
// radius further along each axis. Example: centre 6.5, radius 4.5 gives d ≈ 3.18 and a handle from
// about (9.68, 9.68) to (13.28, 13.28).
void magnifier(QPainter& painter, QPointF centre, double radius) {
    painter.drawEllipse(centre, radius, radius);
    const double d = radius / std::sqrt(2.0);
    painter.drawLine(QLineF(centre + QPointF(d, d), centre + QPointF(d + radius * 0.8, d + radius * 0.8)));
}

// The page's right edge stops at y 7 and its bottom at x 7, leaving the lower-right corner open
// for the magnifier at (10.5, 10.5).
void emptyLog(QPainter& painter) {
    QPainterPath page;
    page.moveTo(2, 1);
    page.lineTo(9, 1);
    page.lineTo(12, 4);
    page.lineTo(12, 7);
    page.moveTo(7, 15);
    page.lineTo(2, 15);
    page.lineTo(2, 1);
    painter.drawPath(page);
    painter.drawLine(QLineF(4, 5, 8, 5));
    painter.drawLine(QLineF(4, 8, 7, 8));
    magnifier(painter, QPointF(10.5, 10.5), 2.6);
}

// An oval body, a small head on top and three legs on each side, angled upwards.
void bug(QPainter& painter) {
    painter.drawEllipse(QRectF(5, 5, 6, 9));
    painter.drawEllipse(QRectF(6, 2, 4, 3.5));
    for (double y : {7.0, 9.5, 12.0}) {
        painter.drawLine(QLineF(5, y, 2, y - 1));
        painter.drawLine(QLineF(11, y, 14, y - 1));
    }
}

// The 9 px bold font stays on the painter only until paint() calls restore(); the letter is drawn
// in the pen colour, centred in `box`.
void letterIn(QPainter& painter, const QPainterPath& outline, const QString& letter, const QRectF& box) {
    painter.drawPath(outline);
    QFont font = painter.font();
    font.setPixelSize(9);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(box, Qt::AlignCenter, letter);
}

void info(QPainter& painter) {
    QPainterPath circle;
    circle.addEllipse(QRectF(1, 1, 14, 14));
    letterIn(painter, circle, QStringLiteral("i"), QRectF(1, 1, 14, 14));
}

void warning(QPainter& painter) {
    QPainterPath triangle;
    triangle.moveTo(8, 1.5);
    triangle.lineTo(15, 14.5);
    triangle.lineTo(1, 14.5);
    triangle.closeSubpath();
    // The text box starts at y 5, so the "!" sits in the wider lower part of the triangle.
    letterIn(painter, triangle, QStringLiteral("!"), QRectF(1, 5, 14, 10));
}

void error(QPainter& painter) {
    QPainterPath octagon;
    for (int i = 0; i < 8; ++i) {
        // Starting at π/8 turns the octagon by half a side, so its edges lie flat at top, bottom
        // and sides; the corners sit on a circle of radius 7 around (8, 8).
        const double angle = M_PI / 8 + i * M_PI / 4;
        const QPointF corner(8 + 7 * std::cos(angle), 8 + 7 * std::sin(angle));
        i == 0 ? octagon.moveTo(corner) : octagon.lineTo(corner);
    }
    octagon.closeSubpath();
    painter.drawPath(octagon);
    painter.drawLine(QLineF(5.5, 5.5, 10.5, 10.5));
    painter.drawLine(QLineF(10.5, 5.5, 5.5, 10.5));
}

void person(QPainter& painter, double x, double scale) {
    painter.drawEllipse(QPointF(x, 5), 2.5 * scale, 2.5 * scale);
    // drawArc takes angles in sixteenths of a degree, so 180 * 16 is the upper half of the
    // ellipse, running from y 9 to 14 as the shoulders.
    painter.drawArc(QRectF(x - 4.5 * scale, 9, 9 * scale, 10), 0, 180 * 16);
}

void people(QPainter& painter) {
    person(painter, 5.5, 1.0);
    // A second, smaller figure to the right.
    person(painter, 11.5, 0.85);
}

// Fills a disc in the pen colour, then draws the mark with CompositionMode_Clear, which erases it;
// on icon()'s transparent pixmaps the mark becomes a see-through cut.
void markedDisc(QPainter& painter, std::initializer_list<QLineF> mark) {
    const QColor color = painter.pen().color();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    // Under Clear the pen's colour does not matter, only its 1.8 width and round ends.
    painter.setPen(QPen(Qt::black, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (const QLineF& line : mark)
        painter.drawLine(line);
}

}  // namespace

void paint(QPainter& painter, const QRectF& rect, Glyph glyph, const QColor& color) {
    // Example: a 24 × 16 rect gives side 16, a shift to (4, 0) and a scale of 1.
    const double side = qMin(rect.width(), rect.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.center() - QPointF(side / 2, side / 2));
    painter.scale(side / kBox, side / kBox);
    painter.setPen(QPen(color, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    switch (glyph) {
        case Glyph::filter:
            filter(painter);
            break;
        case Glyph::tag:
            tag(painter);
            break;
        case Glyph::trash:
            trash(painter);
            break;
        case Glyph::emptyLog:
            emptyLog(painter);
            break;
        case Glyph::bug:
            bug(painter);
            break;
        case Glyph::info:
            info(painter);
            break;
        case Glyph::warning:
            warning(painter);
            break;
        case Glyph::error:
            error(painter);
            break;
        case Glyph::people:
            people(painter);
            break;
        case Glyph::magnifier:
            magnifier(painter, QPointF(6.5, 6.5), 4.5);
            break;
        case Glyph::checkDisc:
            markedDisc(painter, {{4.6, 8.3, 7, 10.7}, {7, 10.7, 11.4, 5.6}});
            break;
        case Glyph::crossDisc:
            markedDisc(painter, {{5.4, 5.4, 10.6, 10.6}, {10.6, 5.4, 5.4, 10.6}});
            break;
    }
    painter.restore();
}

QIcon icon(Glyph glyph, const QColor& color, int size) {
    QIcon result;
    for (const qreal ratio : {1.0, 2.0}) {
        // The pixmap has size × ratio physical pixels, but with the ratio set it is painted in
        // logical units, so the same rect fills it at both ratios.
        QPixmap pixmap(QSize(size, size) * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(painter, QRectF(0, 0, size, size), glyph, color);
        painter.end();
        result.addPixmap(pixmap);
    }
    return result;
}

}  // namespace Glyphs
