/*
 * A fixed-size square that paints one glyph over its whole area in the text colour at the opacity
 * given.
 */
#include "ui/viewers/glyph_view.h"
#include "ui/kit/glyphs.h"
#include "ui/kit/text_kit.h"

#include <QPainter>

GlyphView::GlyphView(Glyphs::Glyph glyph, int size, double opacity, QWidget* parent)
    : QWidget(parent), glyph_(glyph), opacity_(opacity) {
    setFixedSize(size, size);
}

void GlyphView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Glyphs::paint(painter, rect(), glyph_, TextKit::textColor(this, opacity_));
}
