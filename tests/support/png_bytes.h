#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>

// A PNG of one colour, as a file or a paste would carry it.
inline QByteArray pngBytes(QSize size, QColor color = Qt::red) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A small square one.
inline QByteArray pngBytes(QColor color = Qt::red, int side = 4) {
    return pngBytes(QSize(side, side), color);
}
