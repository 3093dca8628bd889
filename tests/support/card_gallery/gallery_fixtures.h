#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Small pictures for cards: a landscape to reveal, as an image and as PNG,
// and as an animated GIF with a bird crossing it.
namespace GalleryFixtures {

QImage landscape(int width = 320, int height = 180);
QByteArray png(const QImage& image);
QByteArray animatedLandscape(int frames = 8);

}  // namespace GalleryFixtures
