#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// The few symbols the cards draw, traced by hand so that they look the same
// whatever icon theme the desktop has. Each fills the size of its font.
namespace CardSymbols {

enum class Chevron { Up, Down };

// A wide, flat chevron centred in the rectangle; size is the font size.
void chevron(QPainter& painter, const QRectF& rect, Chevron direction, double size, const QColor& color);

// A filled picture frame with a hill and a sun cut out.
void photoFilled(QPainter& painter, const QRectF& rect, double size, const QColor& color);

// The same picture in thin outline.
void photoOutline(QPainter& painter, const QRectF& rect, double size, const QColor& color);

}  // namespace CardSymbols
