/*
 * Reads the four card colours from their hex settings, converting each through Color::fromHex.
 */
#include "cards/card_palette.h"

#include "state/app_settings.h"
#include "state/color.h"

CardPalette CardPalette::from(const AppSettings& settings) {
    return {Color::fromHex(settings.bgColorHex()), Color::fromHex(settings.borderColorHex()),
            Color::fromHex(settings.textColorHex()), Color::fromHex(settings.testNameColorHex())};
}
