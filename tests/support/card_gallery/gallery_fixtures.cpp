#include "gallery_fixtures.h"

#include "support/animated_gif.h"

#include <QBuffer>
#include <QLinearGradient>
#include <QPainter>

namespace GalleryFixtures {

// Draws a made-up landscape with QPainter: a vertical sky gradient, a sun disc and two hill
// triangles. Every shape is placed at a fraction of the width or height, so any size gives the
// same picture. png encodes an image into an in-memory byte array. animatedLandscape draws a bird
// into a copy of that picture for each frame and passes the frames to animatedGif.
QImage landscape(int width, int height) {
    // No fill is needed before painting: the gradient's fillRect covers the whole image.
    QImage image(width, height, QImage::Format_ARGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor("#1E3A8A"));
    sky.setColorAt(1, QColor("#F59E0B"));
    painter.fillRect(image.rect(), sky);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor("#FDE68A"));
    painter.setPen(Qt::NoPen);
    // Both radii come from the height, so the sun stays a circle when width and height differ.
    painter.drawEllipse(QPointF(width * 0.72, height * 0.35), height * 0.14, height * 0.14);
    painter.setBrush(QColor("#064E3B"));
    painter.drawPolygon(QPolygonF{{0.0, double(height)}, {width * 0.35, height * 0.45}, {width * 0.7, double(height)}});
    painter.setBrush(QColor("#065F46"));
    painter.drawPolygon(
        QPolygonF{{width * 0.4, double(height)}, {width * 0.75, height * 0.55}, {double(width), double(height)}});
    return image;
}

QByteArray png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray animatedLandscape(int frames) {
    QList<QImage> images;
    for (int i = 0; i < frames; ++i) {
        QImage image = landscape();
        QPainter painter(&image);
        painter.setPen(QPen(Qt::white, 3));
        // With the default 8 frames the bird steps 30 px right per frame, from x 40 to x 250, and
        // y alternates between 22 and 28 to make it flap.
        const QPointF bird(40 + i * 240.0 / frames, 22 + (i % 2) * 6);
        painter.drawLine(bird, bird + QPointF(10, 6));
        painter.drawLine(bird + QPointF(10, 6), bird + QPointF(20, 0));
        images.append(image);
    }
    return animatedGif(images, 12);
}

}  // namespace GalleryFixtures
