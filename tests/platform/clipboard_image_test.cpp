/*
 * Checks how ClipboardImage::pngFrom turns clipboard contents into PNG bytes, and when it gives
 * nothing. The cases fix the order in which it tries formats. A TIFF is tried first and re-encoded
 * as PNG. PNG bytes are passed on as they are, and a TIFF that fails to decode falls through to
 * the PNG. Any other image is encoded. Images that another program offers are decoded under size
 * limits, and text alone or a null pointer gives no result.
 */
#include "platform/clipboard_image.h"
#include "support/animated_gif.h"

#include <gtest/gtest.h>
#include <QBuffer>
#include <QImage>
#include <QMimeData>

namespace {

// Encodes the image into in-memory bytes of the named Qt format, the way another program would
// place them on the clipboard.
QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Every picture is 3 by 2 and filled with one colour, so the colour at pixel (0,0) shows which
// clipboard entry the output came from.
QImage picture(QColor color) {
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// Looks only at the leading bytes of the PNG signature, which is enough to tell PNG output from
// TIFF input.
bool isPng(const QByteArray& bytes) {
    return bytes.startsWith("\x89PNG");
}

// The TIFF is green and the PNG is blue. A green first pixel in valid PNG output proves that the
// TIFF was chosen and converted.
TEST(ClipboardImage, TiffComesFirstAndIsReencodedAsPng) {
    QMimeData mime;
    mime.setData("image/tiff", encoded(picture(Qt::green), "TIFF"));
    mime.setData("image/png", encoded(picture(Qt::blue), "PNG"));
    const auto png = ClipboardImage::pngFrom(&mime);
    ASSERT_TRUE(png);
    ASSERT_TRUE(isPng(*png));
    EXPECT_EQ(QImage::fromData(*png).pixelColor(0, 0), QColor(Qt::green));
}

// Comparing the exact bytes shows the PNG was not decoded and re-encoded. The text entry next to
// it changes nothing.
TEST(ClipboardImage, PngIsHandedOnUnchanged) {
    QMimeData mime;
    const QByteArray bytes = encoded(picture(Qt::blue), "PNG");
    mime.setData("image/png", bytes);
    mime.setText("some text");
    EXPECT_EQ(ClipboardImage::pngFrom(&mime), bytes);
}

// TIFF bytes that do not decode must not end the search, so the PNG entry is returned byte for
// byte.
TEST(ClipboardImage, BrokenTiffFallsBackToPng) {
    QMimeData mime;
    mime.setData("image/tiff", "II*\0garbage");
    const QByteArray bytes = encoded(picture(Qt::blue), "PNG");
    mime.setData("image/png", bytes);
    EXPECT_EQ(ClipboardImage::pngFrom(&mime), bytes);
}

// setImageData stores a QImage object rather than encoded bytes, so pngFrom has to encode it
// itself.
TEST(ClipboardImage, OtherImageKindsAreEncodedAsPng) {
    QMimeData mime;
    mime.setImageData(picture(Qt::red));
    const auto png = ClipboardImage::pngFrom(&mime);
    ASSERT_TRUE(png);
    EXPECT_TRUE(isPng(*png));
}

// What another program's clipboard looks like: raw bytes of one image
// format, which Qt decodes itself when asked for the image.
class OfferedImage : public QMimeData {
public:
    OfferedImage(QString format, QByteArray bytes) : format_(std::move(format)), bytes_(std::move(bytes)) {}
    // Lists the raw format together with Qt's image type, as a foreign clipboard offers them.
    QStringList formats() const override { return {format_, "application/x-qt-image"}; }
    // Stays 0 when pngFrom decodes the raw bytes itself instead of asking Qt for a decoded image.
    mutable int qtDecodes = 0;

protected:
    // Returns the raw bytes for the offered format and a QImage, counted in qtDecodes, for Qt's
    // image type. Any other type gets an empty variant.
    QVariant retrieveData(const QString& mimeType, QMetaType) const override {
        if (mimeType == format_)
            return bytes_;
        if (mimeType != "application/x-qt-image")
            return {};
        ++qtDecodes;
        return QImage::fromData(bytes_);
    }

private:
    QString format_;
    QByteArray bytes_;
};

// Offered images are decoded under the decoder's limits; of one too large to
// hold only the header is read.
TEST(ClipboardImage, OfferedImagesAreDecodedUnderTheLimits) {
    // A 6000 by 6000 GIF is refused, and Qt's full decode is never requested.
    OfferedImage vastGif("image/gif", animatedGif({5}, QSize(6000, 6000)));
    EXPECT_FALSE(ClipboardImage::pngFrom(&vastGif));
    EXPECT_EQ(vastGif.qtDecodes, 0);

    // A 3 by 2 GIF within the limits is converted and keeps its size.
    OfferedImage gif("image/gif", animatedGif({5}, QSize(3, 2)));
    const auto png = ClipboardImage::pngFrom(&gif);
    ASSERT_TRUE(png);
    EXPECT_EQ(QImage::fromData(*png).size(), QSize(3, 2));
}

TEST(ClipboardImage, NothingWithoutAnImage) {
    QMimeData text;
    text.setText("hello");
    EXPECT_FALSE(ClipboardImage::pngFrom(&text));
    EXPECT_FALSE(ClipboardImage::pngFrom(nullptr));
}

}  // namespace
