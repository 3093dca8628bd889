#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// The gallows, and one more body part for each wrong guess up to six.
struct HangmanFigure {
    int wrongGuesses = 0;
    QColor textColor;
    QColor borderColor;
    double width = 100;
    double height = 120;

    void paint(QPainter& painter, const QPointF& topLeft) const;
};
