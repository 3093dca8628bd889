/*
 * Draws each card outline's shadow into a quarter-size image, blurs its alpha three times in each
 * direction, and scales it back up. The result is cached under a key of outline size, blur radius,
 * opacity and element count. Callers get a reference into the cache, which holds only until the
 * next call, because that call may insert or clear. The cache is emptied before an insertion once
 * it holds more than 32 shadows or more than byteLimit bytes.
 */
#include "cards/card_shadow_cache.h"

#include <QPainter>
#include <cmath>

namespace {

// The blur is made at a quarter of the size and stretched back smoothly,
// which costs a sixteenth and looks the same for a soft shadow.
constexpr int reduction = 4;

// Three box passes each way approximate a smooth blur. Each row or column is copied into line
// first, so the running sum reads unblurred values while the pixels are overwritten. Edges repeat
// the end value; for example, with radius 1 each alpha becomes the average of itself and its two
// neighbours.
void boxBlurAlpha(QImage& image, int radius) {
    if (radius < 1)
        return;
    const int w = image.width();
    const int h = image.height();
    QList<int> line(std::max(w, h));
    auto pass = [&](bool horizontal) {
        const int outer = horizontal ? h : w;
        const int inner = horizontal ? w : h;
        for (int o = 0; o < outer; ++o) {
            auto alphaAt = [&](int i) -> uchar& {
                uchar* pixel = horizontal ? image.scanLine(o) + i * 4 : image.scanLine(i) + o * 4;
                return pixel[3];
            };
            for (int i = 0; i < inner; ++i)
                line[i] = alphaAt(i);
            int sum = 0;
            for (int i = -radius; i <= radius; ++i)
                sum += line[std::clamp(i, 0, inner - 1)];
            // The window slides by one: the value entering on the right is added and the one
            // leaving on the left is removed, so each step costs the same whatever the radius.
            for (int i = 0; i < inner; ++i) {
                alphaAt(i) = uchar(sum / (2 * radius + 1));
                sum += line[std::min(i + radius + 1, inner - 1)] - line[std::max(i - radius, 0)];
            }
        }
    };
    for (int i = 0; i < 3; ++i) {
        pass(true);
        pass(false);
    }
}

}  // namespace

const CardShadowCache::Shadow& CardShadowCache::shadowFor(const QPainterPath& outline, const CardShadow& style) {
    const QRectF bounds = outline.boundingRect();
    const QString key = QString("%1x%2/%3/%4/%5")
                            .arg(bounds.width())
                            .arg(bounds.height())
                            .arg(style.radius)
                            .arg(style.opacity)
                            .arg(outline.elementCount());
    // Outlines are told apart only by their size, style and element count, not by their position,
    // so a card that only moves reuses its shadow.
    if (auto it = cache_.constFind(key); it != cache_.constEnd())
        return *it;
    if (cache_.size() > 32 || bytes_ > byteLimit)
        clear();

    // The margin leaves room on every side for the blur to spread past the outline.
    const double margin = std::ceil(style.radius);
    // For example, a 300×100 outline with radius 20 has a margin of 20. That gives a small image
    // of ceil(340/4) × ceil(140/4) = 85×35, a blur radius of lround(2.5) = 3, and a final image of
    // 340×140.
    const QSize size(int(std::ceil((bounds.width() + 2 * margin) / reduction)),
                     int(std::ceil((bounds.height() + 2 * margin) / reduction)));
    // expandedTo keeps the image at least 1×1 for an empty outline.
    QImage small(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    small.fill(Qt::transparent);
    {
        QPainter painter(&small);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(1.0 / reduction, 1.0 / reduction);
        painter.translate(margin - bounds.left(), margin - bounds.top());
        painter.fillPath(outline, QColor(0, 0, 0, int(255 * style.opacity)));
    }
    // Alpha alone carries the shadow; the colour channels stay black.
    QImage alpha = small.convertToFormat(QImage::Format_ARGB32);
    boxBlurAlpha(alpha, std::max(1, int(std::lround(style.radius / 2.0 / reduction))));
    Shadow shadow{alpha.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                      .scaled(int(bounds.width() + 2 * margin), int(bounds.height() + 2 * margin),
                              Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                  QPointF(bounds.left() - margin, bounds.top() - margin + style.offsetY)};
    bytes_ += shadow.image.sizeInBytes();
    return *cache_.insert(key, shadow);
}

void CardShadowCache::clear() {
    cache_.clear();
    bytes_ = 0;
}
