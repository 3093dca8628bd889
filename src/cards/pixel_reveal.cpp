#include "cards/pixel_reveal.h"

#include <algorithm>

QImage downsampleImage(const QImage& image, double factor) {
    const int w = std::max(2, int(image.width() * factor));
    const int h = std::max(2, int(image.height() * factor));
    return image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

namespace PixelReveal {

QList<QImage> frames(const QImage& image) {
    QList<QImage> result;
    for (double factor : factors)
        result.append(factor == 1.0 ? image : downsampleImage(image, factor));
    return result;
}

}  // namespace PixelReveal
