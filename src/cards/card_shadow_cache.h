#pragma once

#include "cards/card_frame.h"

#include <QHash>
#include <QImage>

// Soft shadows of card outlines. Blurring is the costly part, so each shadow
// is made once per outline size and reused while the card only moves. A card
// that changes size as it animates leaves one shadow per frame behind, so
// the cache is bounded in count and in bytes, and let go once no card shows.
class CardShadowCache {
public:
    static constexpr qint64 byteLimit = 32LL * 1024 * 1024;

    struct Shadow {
        QImage image;
        QPointF offset;  // where the image's top-left goes, relative to the card
    };

    const Shadow& shadowFor(const QPainterPath& outline, const CardShadow& style);
    void clear();
    // What the shadows held take, in bytes.
    qint64 bytes() const { return bytes_; }

private:
    QHash<QString, Shadow> cache_;
    qint64 bytes_ = 0;
};
