#pragma once

#include "state/color.h"

#include <QColor>

class AppSettings;

// The card colours from the settings, read afresh for every paint.
struct CardPalette {
    QColor background;
    QColor border;
    QColor text;
    QColor testName;

    static CardPalette from(const AppSettings& settings);
};

using Color::withOpacity;
