/*
 * Gives each way the two clients read a model's reply a value nested to a given depth. A value at
 * maxJsonDepth must be taken, and one at 150,000 levels must be refused as any other bad reply
 * would be. Whole replies go through sendMessage, where a refusal must be a decoding error.
 * Streamed events and tool arguments are read back through text or arguments, so a refusal there
 * shows as missing text or empty arguments rather than a thrown error.
 */
#include "core/json.h"
#include "llm/anthropic_llm_client.h"
#include "llm/llm_client_error.h"
#include "llm/openai_llm_client.h"
#include "llm_test_helpers.h"
#include "support/fake_model_server.h"
#include "support/nested_json.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using json = nlohmann::json;

LLMMessage user() {
    return {LLMMessage::Role::user, {LLMTextContent{QStringLiteral("x")}}};
}

// Any back-off goes into a temporary RecordedSleeps that nothing checks.
std::shared_ptr<LLMClient> anthropicClient(const FakeModelServer& server) {
    return std::make_shared<AnthropicLLMClient>(
        std::make_shared<AnthropicClient>(server.baseURL(), QStringLiteral("k"), QStringLiteral("m"),
                                          AnthropicClient::AuthStyle::xApiKey, RecordedSleeps().function()));
}

std::shared_ptr<LLMClient> openAIClient(const FakeModelServer& server) {
    return std::make_shared<OpenAILLMClient>(QStringLiteral("k"), QStringLiteral("m"), server.baseURL(),
                                             RecordedSleeps().function());
}

// A whole reply: taken, or refused as a reply that does not decode.
bool sendAccepts(const std::shared_ptr<LLMClient>& client) {
    try {
        waitOrThrow(client->sendMessage({user()}, {}, std::nullopt, 5));
        return true;
    } catch (const LLMClientError& error) {
        EXPECT_EQ(error.kind(), LLMClientError::Kind::decodingError);
        return false;
    }
}

QString streamedText(const std::shared_ptr<LLMClient>& client) {
    QString text;
    // All text deltas are joined, so a skipped event leaves the text short of "hi".
    for (const auto& event : drain(client->streamMessage({user()}, {}, std::nullopt, 5)))
        if (const auto* delta = event.get<LLMStreamEvent::TextDelta>())
            text += delta->text;
    return text;
}

JSONObject streamedArguments(const std::shared_ptr<LLMClient>& client) {
    // Only the first ToolCallEnd counts; a stream without one gives empty arguments.
    for (const auto& event : drain(client->streamMessage({user()}, {}, std::nullopt, 5)))
        if (const auto* end = event.get<LLMStreamEvent::ToolCallEnd>())
            return end->arguments;
    return {};
}

// Frames the payload as one server-sent event.
QByteArray anthropicEvent(const QByteArray& data) {
    return "data: " + data + "\n\n";
}

// Each way a model's reply is read, given a value nested `depth` levels deep
// that sits where it is read as part of a document (an extra key, or tool
// arguments); true when the reply was taken.
struct Reader {
    const char* name;
    std::function<bool(FakeModelServer&, int depth)> accepts;
};

const std::vector<Reader>& readers() {
    static const std::vector<Reader> all = {
        {"Anthropic reply",
         [](FakeModelServer& server, int depth) {
             server.enqueue(FakeModelServer::json(
                 200,
                 R"({"id":"m","type":"message","role":"assistant","content":[],"x":)" + nestedArrays(depth - 1) + "}"));
             return sendAccepts(anthropicClient(server));
         }},
        {"OpenAI reply",
         [](FakeModelServer& server, int depth) {
             server.enqueue(FakeModelServer::json(
                 200, R"({"choices":[{"message":{"content":"hi"}}],"x":)" + nestedArrays(depth - 1) + "}"));
             return sendAccepts(openAIClient(server));
         }},
        {"OpenAI tool-call arguments",
         [](FakeModelServer& server, int depth) {
             const json call = {
                 {"id", "c"},
                 {"type", "function"},
                 {"function", {{"name", "f"}, {"arguments", "{\"x\":" + nestedArrays(depth - 1).toStdString() + "}"}}}};
             const json reply = {{"choices", {{{"message", {{"tool_calls", {call}}}}}}}};
             server.enqueue(FakeModelServer::json(200, QByteArray::fromStdString(reply.dump())));
             const LLMResponse response = waitOrThrow(openAIClient(server)->sendMessage({user()}, {}, std::nullopt, 5));
             // value(0) gives a default tool call when none was read. The sent arguments always
             // hold key "x", so an empty argument object stands for a refused reply.
             return !response.toolCalls().value(0).arguments.empty();
         }},
        {"Anthropic stream event",
         [](FakeModelServer& server, int depth) {
             server.enqueue(FakeModelServer::sse(
                 {anthropicEvent(R"({"type":"content_block_delta","index":0,"x":)" + nestedArrays(depth - 1) +
                                 R"(,"delta":{"type":"text_delta","text":"hi"}})")}));
             // A refused event contributes no "hi" text, which is what tells it apart from an
             // accepted one.
             return streamedText(anthropicClient(server)) == QLatin1String("hi");
         }},
        {"Anthropic streamed tool arguments",
         [](FakeModelServer& server, int depth) {
             const json fragment = {{"type", "content_block_delta"},
                                    {"index", 0},
                                    {"delta",
                                     {{"type", "input_json_delta"},
                                      {"partial_json", "{\"x\":" + nestedArrays(depth - 1).toStdString() + "}"}}}};
             server.enqueue(FakeModelServer::sse(
                 {anthropicEvent(R"({"type":"content_block_start","index":0,"content_block":{"type":"tool_use"}})"),
                  anthropicEvent(QByteArray::fromStdString(fragment.dump())),
                  anthropicEvent(R"({"type":"content_block_stop","index":0})")}));
             // The start and stop events are shallow and only the fragment is nested, so empty
             // arguments mean the fragment was refused.
             return !streamedArguments(anthropicClient(server)).empty();
         }},
        {"OpenAI stream chunk",
         [](FakeModelServer& server, int depth) {
             server.enqueue(FakeModelServer::sse(
                 {"data: {\"x\":" + nestedArrays(depth - 1) + R"(,"choices":[{"delta":{"content":"hi"}}]})" + "\n\n"}));
             return streamedText(openAIClient(server)) == QLatin1String("hi");
         }},
    };
    return all;
}

TEST(NestedReplyTest, RepliesNestedDeeperThanTheLimitAreRefusedLikeOtherBadReplies) {
    struct Depth {
        int depth;
        bool accepted;
    };
    for (const Reader& reader : readers()) {
        // The limit itself must be accepted, and a depth of 150,000 must be refused.
        for (const Depth& d : {Depth{maxJsonDepth, true}, Depth{150'000, false}}) {
            SCOPED_TRACE(std::string(reader.name) + " at depth " + std::to_string(d.depth));
            // A fresh server per case, so no queued reply carries over to the next reader.
            FakeModelServer server;
            EXPECT_EQ(reader.accepts(server, d.depth), d.accepted);
        }
    }
}

}  // namespace
