#pragma once

#include "state/color.h"

#include <QColor>

class OverlaySettings;

// The card colours from the settings, read afresh for every paint.
struct CardPalette {
    QColor background;
    QColor border;
    QColor text;
    QColor testName;

    static CardPalette from(const OverlaySettings& settings);
};

using Color::withOpacity;
