/*
 * Builds the pixel-reveal frames. For each factor, it either shrinks the original with fast
 * sampling or, when that shrink would be larger than the fitted image, reuses the fitted image.
 */
#include "cards/pixel_reveal.h"

#include <algorithm>

QImage downsampleImage(const QImage& image, double factor) {
    // The floor of 2 keeps the coarsest factors from giving an empty or one-pixel image. For
    // example, a 100-wide image at 0.015 gives 1, which is raised to 2.
    const int w = std::max(2, int(image.width() * factor));
    const int h = std::max(2, int(image.height() * factor));
    return image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

QImage fitImage(const QImage& image, QSize largest) {
    if (image.width() <= largest.width() && image.height() <= largest.height())
        return image;
    return image.scaled(largest, Qt::KeepAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

namespace PixelReveal {

QList<QImage> frames(const QImage& image, QSize largest) {
    const QImage fitted = fitImage(image, largest);
    QList<QImage> result;
    for (double factor : factors) {
        // The check compares the shrink against the fitted size, not against the largest size.
        const bool fits = image.width() * factor <= fitted.width() && image.height() * factor <= fitted.height();
        result.append(!fits || factor == 1.0 ? fitted : downsampleImage(image, factor));
    }
    return result;
}

}  // namespace PixelReveal
