#pragma once

#include "ui/viewers/viewer_glyphs.h"

#include <QWidget>

// A glyph on its own, in the text colour at an opacity.
class GlyphView : public QWidget {
public:
    GlyphView(ViewerGlyphs::Glyph glyph, int size, double opacity, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ViewerGlyphs::Glyph glyph_;
    double opacity_;
};
