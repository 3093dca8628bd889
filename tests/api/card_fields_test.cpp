/*
 * Tests CardFields, which turns the fields of a request body plus an optional CharacterFace into
 * CardContent, and the overlay and chat requests that wrap it into card requests. A name in the
 * body wins over the character's name. A title is shown only when nobody speaks. The character
 * fills only the colours and image the body leaves out. Base64 image text is decoded strictly, and
 * any flaw yields no image data at all.
 */
#include "api/card_fields.h"

#include "api/chat_api_request.h"
#include "api/overlay_api_request.h"
#include "platform/animated_image_decoder.h"
#include "support/png_bytes.h"

#include <gtest/gtest.h>

namespace {

// The fallback speaker has a name, one colour used for both the name colour and the accent, and
// raw face bytes.
const CharacterFace zuv{"Zuv", "#112233", QByteArray("face bytes")};

// A title never counts as a speaker, so speakerName stays empty, yet toContent still shows it as
// the card name when there is neither a body name nor a character.
TEST(CardFieldsTest, TheSpeakerIsTheBodysNameElseItsCharacterAndATitleOnlyNamesTheCard) {
    const struct {
        CardFields fields;
        std::optional<CharacterFace> speaker;
        std::optional<QString> speakerName;
        QString shownName;
    } cases[] = {
        {{.message = "m"}, std::nullopt, std::nullopt, ""},
        {{.title = "Title", .message = "m"}, std::nullopt, std::nullopt, "Title"},
        {{.title = "Title", .name = "Mika", .message = "m"}, std::nullopt, "Mika", "Mika"},
        {{.title = "Title", .message = "m"}, zuv, "Zuv", "Zuv"},
        {{.name = "Mika", .message = "m"}, zuv, "Mika", "Mika"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shownName.toStdString());
        EXPECT_EQ(c.fields.speakerName(c.speaker), c.speakerName);
        EXPECT_EQ(c.fields.toContent(c.speaker).name, c.shownName);
    }
}

TEST(CardFieldsTest, ACharacterFillsOnlyWhatTheBodyLeavesOut) {
    const struct {
        const char* label;
        CardFields fields;
        std::optional<CharacterFace> speaker;
        CardContent content;
    } cases[] = {
        {"no character",
         {.message = "m", .imageURL = "https://example.com/a.png"},
         std::nullopt,
         {.message = "m", .imageURL = "https://example.com/a.png"}},
        {"all from the character",
         {.message = "m"},
         zuv,
         {.name = "Zuv", .message = "m", .nameColorHex = "#112233", .accentHex = "#112233", .imageData = "face bytes"}},
        {"the body's own colours",
         {.nameColor = "#445566", .message = "m", .accentHex = "#778899"},
         zuv,
         {.name = "Zuv", .message = "m", .nameColorHex = "#445566", .accentHex = "#778899", .imageData = "face bytes"}},
        // The accent given does not become the name colour: the character's
        // accent fills it first.
        {"an accent only",
         {.message = "m", .accentHex = "#778899"},
         zuv,
         {.name = "Zuv", .message = "m", .nameColorHex = "#112233", .accentHex = "#778899", .imageData = "face bytes"}},
        {"a face that is not Base64 shows no face",
         {.message = "m", .imageBase64 = "@@@@"},
         zuv,
         {.name = "Zuv", .message = "m", .nameColorHex = "#112233", .accentHex = "#112233"}},
        {"a character without that face",
         {.message = "m"},
         CharacterFace{"Zuv", "#112233", std::nullopt},
         {.name = "Zuv", .message = "m", .nameColorHex = "#112233", .accentHex = "#112233"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.fields.toContent(c.speaker), c.content);
    }
}

// Valid Base64 of bytes that are not an image still yields data, but decodeStill rejects it.
// Truncated text, an embedded newline or space, and characters outside the alphabet yield no data.
// The empty string yields present, empty data.
TEST(CardFieldsTest, ImageDataIsDecodedStrictly) {
    const QByteArray png = pngBytes(QSize(4, 3));
    const QString base64 = QString::fromLatin1(png.toBase64());
    const struct {
        QString text;
        bool hasData;
        bool hasImage;
    } cases[] = {
        {base64, true, true},
        {QString::fromLatin1(QByteArray("not an image").toBase64()), true, false},
        {base64.left(base64.size() - 1), false, false},
        {base64.left(8) + "\n" + base64.mid(8), false, false},
        {base64.left(8) + " " + base64.mid(8), false, false},
        {"@@@@", false, false},
        {"", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.left(20).toStdString());
        const CardContent content = CardFields{.message = "m", .imageBase64 = c.text}.toContent(std::nullopt);
        EXPECT_EQ(content.imageData.has_value(), c.hasData);
        // The && short-circuits, so decodeStill is only called when data exists. Otherwise the
        // expected value is simply false.
        EXPECT_EQ(content.imageData && AnimatedImageDecoder::decodeStill(*content.imageData), c.hasImage);
    }
    // Decoding round-trips to the exact PNG bytes, and the still image keeps its 4 by 3 size.
    const CardContent content = CardFields{.message = "m", .imageBase64 = base64}.toContent(std::nullopt);
    EXPECT_EQ(content.imageData, png);
    EXPECT_EQ(AnimatedImageDecoder::decodeStill(*content.imageData)->size(), QSize(4, 3));
}

// An overlay built without its second field is expanded by default, and a chat without answers
// proposes an empty list. A chat given a character gets its name, both colours and face filled in,
// as toContent does.
TEST(CardFieldsTest, EachBodyKeepsWhatItsCardKindNeeds) {
    EXPECT_TRUE(OverlayAPIRequest{{.message = "m"}}.toCard(std::nullopt).expanded);
    EXPECT_FALSE(OverlayAPIRequest({{.message = "m"}, false}).toCard(std::nullopt).expanded);
    EXPECT_EQ(ChatAPIRequest{{.message = "m"}}.toCard(std::nullopt).proposedAnswers, QStringList());
    EXPECT_EQ(ChatAPIRequest({{.message = "m"}, QStringList{"A", "B"}}).toCard(zuv),
              (ChatCardRequest{{.name = "Zuv",
                                .message = "m",
                                .nameColorHex = "#112233",
                                .accentHex = "#112233",
                                .imageData = "face bytes"},
                               QStringList{"A", "B"}}));
}

}  // namespace
