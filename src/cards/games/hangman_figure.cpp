/*
 * Paints the hangman picture in coordinates translated to topLeft: the gallows in the border
 * colour, then one body part in the text colour for each wrong guess. Only the base and the
 * upright use height; every other point is fixed, and the lowest limbs end at y 86. Counts above
 * six draw the same as six.
 */
#include "cards/games/hangman_figure.h"

#include <QPainter>

void HangmanFigure::paint(QPainter& painter, const QPointF& topLeft) const {
    const double h = height;
    // save and restore keep the translation, render hint and pen from leaking into the caller's
    // painter.
    painter.save();
    painter.translate(topLeft);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    auto stroke = [&painter](const QColor& color, double lineWidth) {
        QPen pen(color, lineWidth);
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
    };

    stroke(borderColor, 2.5);
    painter.drawLine(QPointF(4, h - 4), QPointF(50, h - 4));
    painter.drawLine(QPointF(20, h - 4), QPointF(20, 8));
    painter.drawLine(QPointF(20, 8), QPointF(65, 8));
    stroke(borderColor, 2);
    painter.drawLine(QPointF(65, 8), QPointF(65, 20));

    stroke(textColor, 2);
    if (wrongGuesses >= 1)
        painter.drawEllipse(QRectF(55, 20, 20, 20));
    if (wrongGuesses >= 2)
        painter.drawLine(QPointF(65, 40), QPointF(65, 68));
    if (wrongGuesses >= 3)
        painter.drawLine(QPointF(65, 50), QPointF(49, 64));
    if (wrongGuesses >= 4)
        painter.drawLine(QPointF(65, 50), QPointF(81, 64));
    if (wrongGuesses >= 5)
        painter.drawLine(QPointF(65, 68), QPointF(51, 86));
    if (wrongGuesses >= 6)
        painter.drawLine(QPointF(65, 68), QPointF(79, 86));
    painter.restore();
}
