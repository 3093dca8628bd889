#include "platform/clipboard_image.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

namespace ClipboardImage {

namespace {

std::optional<QByteArray> encodePng(const QImage& image) {
    if (image.isNull())
        return std::nullopt;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return std::nullopt;
    return png;
}

}  // namespace

std::optional<QByteArray> pngFrom(const QMimeData* mime) {
    if (!mime)
        return std::nullopt;
    if (mime->hasFormat("image/tiff")) {
        if (auto png = encodePng(QImage::fromData(mime->data("image/tiff"), "TIFF")))
            return png;
    }
    if (mime->hasFormat("image/png")) {
        const QByteArray png = mime->data("image/png");
        if (!png.isEmpty())
            return png;
    }
    if (mime->hasImage())
        return encodePng(qvariant_cast<QImage>(mime->imageData()));
    return std::nullopt;
}

std::optional<QByteArray> png() {
    return pngFrom(QGuiApplication::clipboard()->mimeData());
}

}  // namespace ClipboardImage
