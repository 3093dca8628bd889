#pragma once

#include <QImage>
#include <QList>
#include <array>

// The reveal of a card image from coarse to sharp: each frame is the image
// shrunk by a factor, later drawn large without interpolation so its pixels
// show as squares. The last frame is the image itself. A frame larger than
// can ever be shown is the image fitted to that size instead, so painting a
// huge image costs no more than painting what the screen shows of it.
namespace PixelReveal {

inline constexpr std::array<double, 7> factors{0.015, 0.03, 0.06, 0.12, 0.24, 0.48, 1.0};

QList<QImage> frames(const QImage& image, QSize largest);

}  // namespace PixelReveal

// The image shrunk with its aspect ratio kept to lie within `largest`, in
// the format painting takes without converting; an image that fits is left
// as it is.
QImage fitImage(const QImage& image, QSize largest);

// The image shrunk to (width × factor, height × factor), truncated, and never
// below 2 × 2.
QImage downsampleImage(const QImage& image, double factor);
