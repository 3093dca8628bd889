/*
 * Checks the value and message types both clients share. It covers how parsed JSON becomes a
 * JSONValue and back, how a response picks out its text and tool calls, and which role names
 * parse. It also covers how image bytes choose a media type and how each client error describes
 * itself for either service.
 */
#include "llm/llm_message.h"
#include "llm/json_value.h"
#include "llm/llm_client_error.h"
#include "llm/llm_image_media_type.h"
#include "llm/llm_response.h"

#include <gtest/gtest.h>

namespace {

using json = nlohmann::json;

// Booleans are read before numbers, so true is not taken for 1. A float with no fraction such as
// 1.0 becomes the integer 1, while 9223372036854775808, one past the largest signed 64-bit
// integer, stays a double.
TEST(JSONValueTest, ReadsEachKindWithBooleansBeforeNumbersAndWholeNumbersAsIntegers) {
    const JSONValue value =
        JSONValue::fromJson(json::parse(R"([true, 1, 1.5, "1", null, {"a": []}, 1.0, 9223372036854775808, 0])"));
    const JSONValue expected(
        JSONValue::Array{JSONValue(true), JSONValue(1), JSONValue(1.5), JSONValue("1"), JSONValue(),
                         JSONValue(JSONObject{{QStringLiteral("a"), JSONValue(JSONValue::Array{})}}), JSONValue(1),
                         JSONValue(9223372036854775808.0), JSONValue(0)});
    EXPECT_EQ(value, expected);
    // Integer and double are distinct kinds, so 1 and 1.0 are unequal even though the parser turns
    // 1.0 into 1.
    EXPECT_FALSE(JSONValue(1) == JSONValue(1.0));
    EXPECT_EQ(JSONValue::fromJson(value.toJson()), value);
    // Object equality ignores key order.
    EXPECT_EQ(JSONValue::fromJson(json::parse(R"({"b":1,"a":2})")),
              JSONValue::fromJson(json::parse(R"({"a":2,"b":1})")));
}

TEST(LLMMessageTest, ResponseHelpersAndRoleStrings) {
    const LLMToolUseContent x{QStringLiteral("x"), QStringLiteral("f"), {}};
    const LLMToolUseContent y{QStringLiteral("y"), QStringLiteral("g"), {}};
    LLMResponse response;
    response.content = {x, LLMTextContent{QStringLiteral("a")}, y, LLMTextContent{QStringLiteral("b")}};
    // textContent returns only the first text block, "a", not a join of both. With no text block
    // at all it is nullopt.
    EXPECT_EQ(response.textContent(), QStringLiteral("a"));
    ASSERT_EQ(response.toolCalls().size(), 2);
    EXPECT_EQ(response.toolCalls()[1].id, QStringLiteral("y"));
    response.content = {x};
    EXPECT_EQ(response.textContent(), std::nullopt);

    EXPECT_TRUE(LLMMessage::toolResults({}).content.empty());
    EXPECT_EQ(LLMMessage::toolResults({}).role, LLMMessage::Role::toolResult);
    // Role names match case-sensitively, so "User" is refused.
    EXPECT_EQ(LLMMessage::roleFromString(QStringLiteral("User")), std::nullopt);
    EXPECT_EQ(LLMMessage::roleFromString(QStringLiteral("toolResult")), LLMMessage::Role::toolResult);
}

TEST(LLMMessageTest, ImageMediaTypeFromMagicBytes) {
    struct Case {
        QByteArray bytes;
        const char* type;
    };
    // The first three bytes of the JPEG case alone fall back to image/png. So do empty input and a
    // RIFF header whose tag is one byte short; image/png is the default for anything unrecognised.
    for (const Case& c : {Case{QByteArray("\xFF\xD8\xFF", 3), "image/png"},
                          Case{QByteArray("\xFF\xD8\xFF\xE0", 4), "image/jpeg"}, Case{"GIF89a", "image/gif"},
                          Case{"RIFF\x01\x02\x03\x04WEBP", "image/webp"}, Case{"RIFF\x01\x02\x03\x04WEB", "image/png"},
                          Case{QByteArray(), "image/png"}, Case{"\x89PNG\r\n", "image/png"}}) {
        EXPECT_EQ(detectLLMImageMediaType(c.bytes), QString::fromLatin1(c.type)) << c.bytes.toHex().constData();
    }
}

TEST(LLMClientErrorTest, DescriptionsNameTheServiceThatFailed) {
    using Service = LLMClientError::Service;
    for (const auto& [service, api] : {std::pair{Service::anthropic, QStringLiteral("Anthropic API")},
                                       std::pair{Service::openAICompatible, QStringLiteral("OpenAI-compatible API")}}) {
        SCOPED_TRACE(api.toStdString());
        EXPECT_EQ(LLMClientError::rateLimited(service, QStringLiteral("30")).description(),
                  QStringLiteral("Rate limited by ") + api + QStringLiteral(". Retry after 30 seconds."));
        EXPECT_EQ(LLMClientError::rateLimited(service, std::nullopt).description(),
                  QStringLiteral("Rate limited by ") + api + QStringLiteral("."));
        // The "%1" in the message comes through unchanged, so the message is not passed through
        // QString::arg.
        EXPECT_EQ(LLMClientError::serverError(service, 529, QStringLiteral("Overloaded %1")).description(),
                  api + QStringLiteral(" error (HTTP 529): Overloaded %1"));
        EXPECT_EQ(LLMClientError::decodingError(service, QStringLiteral("bad")).description(),
                  QStringLiteral("Failed to decode ") + api + QStringLiteral(" response: bad"));
        EXPECT_EQ(LLMClientError::invalidAPIKey(service).description(),
                  QStringLiteral("Invalid or missing ") + api + QStringLiteral(" key."));
        // A network error is the one description that does not name the service.
        EXPECT_EQ(LLMClientError::networkError(service, QStringLiteral("down")).description(),
                  QStringLiteral("Network error: down"));
    }
}

}  // namespace
