#pragma once

#include "cards/card_frame.h"

#include <QHash>
#include <QImage>

// Soft shadows of card outlines. Blurring is the costly part, so each shadow
// is made once per outline size and reused while the card only moves.
class CardShadowCache {
public:
    struct Shadow {
        QImage image;
        QPointF offset;  // where the image's top-left goes, relative to the card
    };

    const Shadow& shadowFor(const QPainterPath& outline, const CardShadow& style);
    void clear() { cache_.clear(); }

private:
    QHash<QString, Shadow> cache_;
};
