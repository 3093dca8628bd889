#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

// The small symbols of the windows, traced by hand so they look the same in
// any icon theme and take the colour they are given.
namespace Glyphs {

enum class Glyph {
    filter,     // three lines, shorter downwards, in a circle
    tag,        // a price tag
    trash,      // a bin with a lid
    emptyLog,   // a page under a magnifying glass
    bug,        // DEBUG
    info,       // INFO: "i" in a circle
    warning,    // WARN: "!" in a triangle
    error,      // ERROR: "×" in an octagon
    people,     // two heads and shoulders
    magnifier,  // a magnifying glass
    checkDisc,  // a filled disc with a check mark cut out
    crossDisc   // a filled disc with a cross cut out
};

// Draws the glyph centred in the square that fits `rect`. The discs cut
// their marks out of what is below them, so they belong on an icon.
void paint(QPainter& painter, const QRectF& rect, Glyph glyph, const QColor& color);

// The glyph as an icon of `size` logical pixels.
QIcon icon(Glyph glyph, const QColor& color, int size);

}  // namespace Glyphs
