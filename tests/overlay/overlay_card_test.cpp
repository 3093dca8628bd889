/*
 * Checks how OverlayCard::fromContent turns CardContent into a card: colour fallbacks, a fresh id
 * for every card, raw image bytes kept but not decoded, and which image URLs survive. It also
 * checks the fixed values that fromSettings produces.
 */
#include "overlay/overlay_card.h"

#include "overlay/card_content.h"
#include "platform/animated_image_decoder.h"
#include "state/color.h"
#include "support/animated_gif.h"

#include <gtest/gtest.h>
#include <QBuffer>
#include <QImageReader>

namespace {

TEST(OverlayCardTest, NameColourAndAccentFollowTheContentsFallbacks) {
    const QColor fallback = Color::fallback();
    // Across the cases, no colours gives the two fixed defaults, and an accent alone also becomes
    // the name colour. A name colour overrides that. An invalid name colour, including the
    // three-digit form used here, gives Color::fallback() for that field alone. An invalid accent
    // leaves both fields on the fallback.
    const struct {
        CardContent content;
        QColor nameColor;
        QColor accent;
    } cases[] = {
        {{.message = "m"}, QColor("#E8E8E8"), QColor("#7FD6FF")},
        {{.message = "m", .accentHex = "#112233"}, QColor("#112233"), QColor("#112233")},
        {{.message = "m", .nameColorHex = "#445566", .accentHex = "#112233"}, QColor("#445566"), QColor("#112233")},
        // A present but bad colour does not fall through to the next one.
        {{.message = "m", .nameColorHex = "#FFF", .accentHex = "#112233"}, fallback, QColor("#112233")},
        {{.message = "m", .accentHex = "nope"}, fallback, fallback},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nameColor.name().toStdString() + " " + c.accent.name().toStdString());
        const OverlayCard card = OverlayCard::fromContent(c.content, 0.5);
        EXPECT_EQ(card.nameColor, c.nameColor);
        EXPECT_EQ(card.accentColor, c.accent);
        EXPECT_EQ(card.message, "m");
    }
    EXPECT_EQ(OverlayCard::fromContent({.name = "Zuv", .message = "m"}, 0.5).name, "Zuv");
}

TEST(OverlayCardTest, EveryCardHasItsOwnIdentity) {
    const CardContent content{.message = "same"};
    EXPECT_NE(OverlayCard::fromContent(content, 0.5).id, OverlayCard::fromContent(content, 0.5).id);
}

TEST(OverlayCardTest, OversizedImagesAreRefusedBeforeDecoding) {
    // Tiny files whose headers claim a large canvas.
    const QByteArray ppm("P6\n30000 30000\n255\n\x01\x02\x03");
    QByteArray header = ppm;
    QBuffer buffer(&header);
    // Confirms that QImageReader reports the claimed 30000 × 30000 size from the header alone, so
    // the refusal below is decided on the declared size.
    ASSERT_EQ(QImageReader(&buffer).size(), QSize(30000, 30000));
    const struct {
        QByteArray data;
        std::optional<QSize> image;
    } cases[] = {
        {ppm, std::nullopt},
        {animatedGif({5}, QSize(6000, 6000)), std::nullopt},  // 144 MB once decoded
        {animatedGif(QList<int>(300, 5), QSize(3000, 3000)), QSize(3000, 3000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data.left(6).toStdString());
        const OverlayCard card = OverlayCard::fromContent({.message = "m", .imageData = c.data}, 0.5);
        // fromContent stores the bytes unchanged and leaves decoding to the views. decodeStill
        // refuses the first two cases, while the 300-frame 3000 × 3000 GIF still yields one 3000 ×
        // 3000 still.
        EXPECT_EQ(card.imageData, c.data);
        EXPECT_FALSE(card.image) << "the views decode the data, off the main thread";
        const std::optional<QImage> image = AnimatedImageDecoder::decodeStill(*card.imageData);
        EXPECT_EQ(image ? std::optional(image->size()) : std::nullopt, c.image);
    }
}

TEST(OverlayCardTest, OnlyWebImageURLsAreKept) {
    const struct {
        QString url;
        bool kept;
    } cases[] = {
        {"https://example.com/face.png", true},
        {"http://127.0.0.1:8080/a.gif", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"/tmp/face.png", false},
        {"http://", false},
        {"ht tp://bad", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        // In these cases, the http and https URLs that have a host are kept verbatim. A file URL,
        // a script URL, a bare path, a scheme with no host and an unparseable string are all
        // dropped to nullopt.
        const OverlayCard card = OverlayCard::fromContent({.message = "m", .imageURL = c.url}, 0.5);
        EXPECT_EQ(card.imageURL.has_value(), c.kept);
        if (c.kept) {
            EXPECT_EQ(card.imageURL->toString(), c.url);
        }
    }
}

TEST(OverlayCardTest, SettingsCardsUseOneColourForNameAndAccent) {
    const QImage image(2, 2, QImage::Format_RGB32);
    // One hex string sets both the name and the accent colour. The image is held already decoded,
    // with no raw data or URL, and the image position is 0.5.
    const OverlayCard card = OverlayCard::fromSettings("Zuv", "#7FD6FF", "Hi", image);
    EXPECT_EQ(card.nameColor, QColor("#7FD6FF"));
    EXPECT_EQ(card.accentColor, QColor("#7FD6FF"));
    EXPECT_EQ(card.image->size(), QSize(2, 2));
    EXPECT_FALSE(card.imageData);
    EXPECT_FALSE(card.imageURL);
    EXPECT_EQ(card.imagePosition, 0.5);
}

}  // namespace
