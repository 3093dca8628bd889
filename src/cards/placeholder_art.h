#pragma once

#include <QRectF>

class QPainter;

// Stands in for a card image that is still loading or failed to load: a dark
// veil with a faint picture symbol.
namespace PlaceholderArt {

void paint(QPainter& painter, const QRectF& rect);

// The indeterminate progress spinner laid over the placeholder while loading;
// angle in degrees.
void paintSpinner(QPainter& painter, const QRectF& rect, int angle);

}  // namespace PlaceholderArt
