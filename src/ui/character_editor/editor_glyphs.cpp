/*
 * Draws the editor's button symbols as icons from vector strokes in a 16-unit box. Each public
 * glyph builds its strokes with polylines and hands a drawing step to drawn, which owns the
 * pixmap, the scaling and the painter. The two disc glyphs go through markedDisc, which fills a
 * disc and then erases the mark out of it.
 */
#include "ui/character_editor/editor_glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>
#include <initializer_list>

namespace EditorGlyphs {

namespace {

// Drawn at twice the size shown, to stay sharp on dense screens.
constexpr int kScale = 2;
// Every glyph is drawn in a 16 × 16 box.
constexpr double kBox = 16;

QIcon drawn(int size, const std::function<void(QPainter&)>& draw) {
    // With size 24 the pixmap is 48 pixels a side, and the painter scales by 48 / 16 = 3, so glyph
    // coordinates always stay within the 16-unit box.
    const int side = size * kScale;
    QPixmap pixmap(side, side);
    // The transparent fill keeps the corners outside the disc, and the marks erased from it,
    // see-through.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(side / kBox, side / kBox);
    draw(painter);
    painter.end();
    return QIcon(pixmap);
}

// Open strokes, each through its points in turn.
QPainterPath polylines(std::initializer_list<std::initializer_list<QPointF>> strokes) {
    QPainterPath path;
    for (const auto& points : strokes) {
        // Each stroke must hold at least one point, because the first one is dereferenced before
        // any check.
        auto point = points.begin();
        path.moveTo(*point);
        while (++point != points.end())
            path.lineTo(*point);
    }
    return path;
}

QPen roundPen(const QColor& color, double width) {
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

QIcon markedDisc(const QColor& color, int size, const QPainterPath& mark) {
    return drawn(size, [&](QPainter& painter) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(QRectF(0.5, 0.5, 15, 15));
        // Clear mode makes the stroked mark erase the disc down to transparency, so the pen's
        // colour has no effect; only its width and round caps shape the cut.
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.setPen(roundPen(Qt::black, 1.8));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(mark);
    });
}

}  // namespace

QIcon trash(const QColor& color, int size) {
    const QPainterPath bin = polylines({
        {{1.8, 3.8}, {14.2, 3.8}},
        {{5.8, 3.8}, {5.8, 1.6}, {10.2, 1.6}, {10.2, 3.8}},
        {{3.4, 3.8}, {4.3, 14.4}, {11.7, 14.4}, {12.6, 3.8}},
        {{6.6, 6.6}, {6.6, 11.6}},
        {{9.4, 6.6}, {9.4, 11.6}},
    });
    return drawn(size, [&](QPainter& painter) {
        painter.setPen(roundPen(color, 1.3));
        painter.drawPath(bin);
    });
}

QIcon checkDisc(const QColor& color, int size) {
    return markedDisc(color, size, polylines({{{4.6, 8.3}, {7, 10.7}, {11.4, 5.6}}}));
}

QIcon crossDisc(const QColor& color, int size) {
    return markedDisc(color, size, polylines({{{5.4, 5.4}, {10.6, 10.6}}, {{10.6, 5.4}, {5.4, 10.6}}}));
}

}  // namespace EditorGlyphs
