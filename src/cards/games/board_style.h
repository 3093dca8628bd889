#pragma once

#include "state/color.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

// The inputs every board shares: the player's accent, the card's text and
// border colours and one base text size that every text scales from.
struct BoardStyle {
    QColor accentColor;
    QColor textColor;
    QColor borderColor;
    double fontSize = 12;

    QFont font(double factor) const;
    double lineHeight(double factor) const;
};

// Painting helpers for the boards and the card, in layout units.
namespace BoardPainting {

using Color::withOpacity;

// A rounded rectangle filled, then outlined inside its edge.
void fillAndStrokeInside(QPainter& painter, const QRectF& rect, double radius, const QColor& fill, const QColor& stroke,
                         double lineWidth);

// Text centred in a rectangle, extra spacing between letters if asked.
void drawCentredText(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, const QColor& color,
                     double letterSpacing = 0);

// Centred text with a soft halo of its own colour behind it.
void drawGlowingText(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, const QColor& color,
                     double glowOpacity, double glowRadius);

double textWidth(const QString& text, const QFont& font, double letterSpacing = 0);

}  // namespace BoardPainting
