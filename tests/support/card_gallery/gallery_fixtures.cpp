#include "gallery_fixtures.h"

#include <QBuffer>
#include <QLinearGradient>
#include <QPainter>

namespace GalleryFixtures {

QImage landscape(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor("#1E3A8A"));
    sky.setColorAt(1, QColor("#F59E0B"));
    painter.fillRect(image.rect(), sky);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor("#FDE68A"));
    painter.setPen(Qt::NoPen);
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

QString base64Png(const QImage& image) {
    return QString::fromLatin1(png(image).toBase64());
}

}  // namespace GalleryFixtures
