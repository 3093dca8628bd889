#include "api/request_body_decoder.h"
#include "api/chat_api_request.h"
#include "api/game_api_request.h"
#include "api/overlay_api_request.h"

#include <gtest/gtest.h>

namespace {

TEST(RequestBodyDecoderTest, ConvertsSnakeCaseKeys) {
    const struct {
        QString key;
        QString expected;
    } cases[] = {
        {"", ""},
        {"_", "_"},
        {"___", "___"},
        {"name_color", "nameColor"},
        {"NAME_COLOR", "nameColor"},
        {"name__color", "nameColor"},
        {"_name_color_", "_nameColor_"},
        {"__image_base_64", "__imageBase64"},
        {"image_url", "imageUrl"},
        {"nameColor", "nameColor"},
        {"Message", "Message"},
        {"message_", "message_"},
        {"hangman_MODE", "hangmanMode"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        EXPECT_EQ(RequestBodyDecoder::convertFromSnakeCase(c.key), c.expected);
    }
}

struct OverlayCase {
    const char* body;
    std::optional<OverlayAPIRequest> expected;
};

TEST(RequestBodyDecoderTest, DecodesOverlayBodies) {
    const OverlayAPIRequest full{{.title = "T",
                                  .name = "Zuv",
                                  .nameColor = "#112233",
                                  .message = "hi",
                                  .imageURL = "https://x/y.png",
                                  .imageBase64 = "AAAA",
                                  .accentHex = "#445566",
                                  .character = "Zuv",
                                  .face = "happy"},
                                 false};
    const OverlayCase cases[] = {
        {R"({"message":"hi"})", OverlayAPIRequest{{.message = "hi"}}},
        {R"({"message":""})", OverlayAPIRequest{{.message = ""}}},
        {R"({"title":"T","name":"Zuv","name_color":"#112233","message":"hi","image_url":"https://x/y.png",
            "image_base64":"AAAA","accent_hex":"#445566","expanded":false,"character":"Zuv","face":"happy"})",
         full},
        {R"({"title":"T","name":"Zuv","nameColor":"#112233","message":"hi","imageURL":"https://x/y.png",
            "imageBase64":"AAAA","accentHex":"#445566","expanded":false,"character":"Zuv","face":"happy"})",
         full},
        {R"({"message":"hi","IMAGE_URL":"u"})", OverlayAPIRequest{{.message = "hi", .imageURL = "u"}}},
        {R"({"message":"hi","imageUrl":"u"})", OverlayAPIRequest{{.message = "hi", .imageURL = "u"}}},
        {R"({"message":"hi","accent__hex":"#000000"})", OverlayAPIRequest{{.message = "hi", .accentHex = "#000000"}}},
        // The exact field spelling wins over a converted one, whatever the key order.
        {R"({"name_color":"#111111","nameColor":"#222222","message":"m"})",
         OverlayAPIRequest{{.nameColor = "#222222", .message = "m"}}},
        {R"({"nameColor":"#222222","NAME_COLOR":"#111111","message":"m"})",
         OverlayAPIRequest{{.nameColor = "#222222", .message = "m"}}},
        // Null is absent; unknown keys and keys of the chat body are ignored.
        {R"({"message":"hi","expanded":null,"name":null})", OverlayAPIRequest{{.message = "hi"}}},
        {R"({"message":"hi","extra":{"a":[1,2]},"proposed_answers":7,"_message":5})",
         OverlayAPIRequest{{.message = "hi"}}},
        {R"({"Message":"hi"})", std::nullopt},
        {R"({"message":5})", std::nullopt},
        {R"({"message":null})", std::nullopt},
        {R"({"name":"Zuv"})", std::nullopt},
        {R"({"message":"hi","expanded":1})", std::nullopt},
        {R"({"message":"hi","expanded":"true"})", std::nullopt},
        {R"({"message":"hi","name_color":5})", std::nullopt},
        {R"({"message":"hi","nameColor":"#111111","name_color":false})", std::nullopt},
        {"", std::nullopt},
        {"[]", std::nullopt},
        {R"("message")", std::nullopt},
        {"null", std::nullopt},
        {R"({"message":"hi")", std::nullopt},
        {"{\"message\":\"\xff\"}", std::nullopt},
    };
    for (const OverlayCase& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(OverlayAPIRequest::decode(QByteArray(c.body)), c.expected);
    }
}

TEST(RequestBodyDecoderTest, DecodesChatBodies) {
    const struct {
        const char* body;
        std::optional<ChatAPIRequest> expected;
    } cases[] = {
        {R"({"message":"q?","proposed_answers":["Yes","No"]})",
         ChatAPIRequest{{.message = "q?"}, QStringList{"Yes", "No"}}},
        {R"({"message":"q?","proposedAnswers":[]})", ChatAPIRequest{{.message = "q?"}, QStringList{}}},
        {R"({"message":"q?","proposed_answers":null,"expanded":3})", ChatAPIRequest{{.message = "q?"}}},
        {R"({"message":"q?","image_url":"u","accent_hex":"#7FD6FF"})",
         ChatAPIRequest{{.message = "q?", .imageURL = "u", .accentHex = "#7FD6FF"}}},
        {R"({"message":"q?","proposed_answers":["Yes",1]})", std::nullopt},
        {R"({"message":"q?","proposed_answers":["Yes",null]})", std::nullopt},
        {R"({"message":"q?","proposed_answers":"Yes"})", std::nullopt},
        {R"({"proposed_answers":["Yes"]})", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(ChatAPIRequest::decode(QByteArray(c.body)), c.expected);
    }
}

TEST(RequestBodyDecoderTest, DecodesGameBodies) {
    const struct {
        const char* body;
        std::optional<GameAPIRequest> expected;
    } cases[] = {
        {R"({"game":"snake"})", GameAPIRequest{.game = "snake"}},
        {R"({"game":"chess"})", GameAPIRequest{.game = "chess"}},
        {R"({"game":"hangman","hangman_mode":"agent_guesses","hangman_word":"QT","accent_hex":"#FBBF24",
            "character":"Zuv","face":"happy","message":3})",
         GameAPIRequest{.game = "hangman",
                        .hangmanMode = "agent_guesses",
                        .hangmanWord = "QT",
                        .accentHex = "#FBBF24",
                        .character = "Zuv",
                        .face = "happy"}},
        {R"({"game":"hangman","hangmanWord":"QT"})", GameAPIRequest{.game = "hangman", .hangmanWord = "QT"}},
        {R"({})", std::nullopt},
        {R"({"game":null})", std::nullopt},
        {R"({"game":3})", std::nullopt},
        {R"({"game":"hangman","hangman_word":5})", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(GameAPIRequest::decode(QByteArray(c.body)), c.expected);
    }
}

TEST(RequestBodyDecoderTest, DecodesParsedJsonValues) {
    EXPECT_EQ(OverlayAPIRequest::fromJson(nlohmann::json{{"message", "hi"}, {"expanded", true}}),
              (OverlayAPIRequest{{.message = "hi"}, true}));
    EXPECT_EQ(OverlayAPIRequest::fromJson(nlohmann::json::array()), std::nullopt);
}

}  // namespace
