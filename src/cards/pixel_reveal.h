#pragma once

#include <QImage>
#include <QList>
#include <array>

// The reveal of a card image from coarse to sharp: each frame is the image
// shrunk by a factor, later drawn large without interpolation so its pixels
// show as squares. The last frame is the image itself.
namespace PixelReveal {

inline constexpr std::array<double, 7> factors{0.015, 0.03, 0.06, 0.12, 0.24, 0.48, 1.0};

QList<QImage> frames(const QImage& image);

}  // namespace PixelReveal

// The image shrunk to (width × factor, height × factor), truncated, and never
// below 2 × 2.
QImage downsampleImage(const QImage& image, double factor);
