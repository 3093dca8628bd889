#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Small pictures for cards: a landscape to reveal, as an image and as PNG.
namespace GalleryFixtures {

QImage landscape(int width = 320, int height = 180);
QByteArray png(const QImage& image);
QString base64Png(const QImage& image);

}  // namespace GalleryFixtures
