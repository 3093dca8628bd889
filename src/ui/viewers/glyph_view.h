#pragma once

#include "ui/kit/glyphs.h"

#include <QWidget>

// A glyph on its own, in the text colour at an opacity.
class GlyphView : public QWidget {
public:
    GlyphView(Glyphs::Glyph glyph, int size, double opacity, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Glyphs::Glyph glyph_;
    double opacity_;
};
