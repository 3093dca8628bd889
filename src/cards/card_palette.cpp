#include "cards/card_palette.h"

#include "state/color.h"
#include "state/overlay_settings.h"

CardPalette CardPalette::from(const OverlaySettings& settings) {
    return {Color::fromHex(settings.bgColorHex()), Color::fromHex(settings.borderColorHex()),
            Color::fromHex(settings.textColorHex()), Color::fromHex(settings.testNameColorHex())};
}
