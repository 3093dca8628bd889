#include "platform/clipboard_image.h"

#include "platform/animated_image_decoder.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

namespace ClipboardImage {

namespace {

std::optional<QByteArray> encodePng(const std::optional<QImage>& image) {
    if (!image || image->isNull())
        return std::nullopt;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image->save(&buffer, "PNG"))
        return std::nullopt;
    return png;
}

// Asked for its image, Qt would decode an offered format without our limits,
// so the offered formats are decoded here. Only an image handed over in
// memory, already decoded, is taken as it is.
std::optional<QImage> otherImage(const QMimeData* mime) {
    bool offered = false;
    for (const QString& format : mime->formats()) {
        if (!format.startsWith(QLatin1String("image/")))
            continue;
        offered = true;
        if (auto image = AnimatedImageDecoder::decodeStill(mime->data(format)))
            return image;
    }
    if (offered || !mime->hasImage())
        return std::nullopt;
    return qvariant_cast<QImage>(mime->imageData());
}

}  // namespace

std::optional<QByteArray> pngFrom(const QMimeData* mime) {
    if (!mime)
        return std::nullopt;
    if (mime->hasFormat("image/tiff")) {
        if (auto png = encodePng(AnimatedImageDecoder::decodeStill(mime->data("image/tiff"), "TIFF")))
            return png;
    }
    if (mime->hasFormat("image/png")) {
        const QByteArray png = mime->data("image/png");
        if (!png.isEmpty())
            return png;
    }
    return encodePng(otherImage(mime));
}

std::optional<QByteArray> png() {
    return pngFrom(QGuiApplication::clipboard()->mimeData());
}

}  // namespace ClipboardImage
