#pragma once

#include "overlay/card_content.h"

// A one-way notification card to show.
struct OneWayCardRequest : CardContent {
    // False: the card arrives collapsed.
    bool expanded = true;

    bool operator==(const OneWayCardRequest&) const = default;
};
