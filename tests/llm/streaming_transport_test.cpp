/*
 * Checks that the Anthropic and OpenAI streaming clients default to a 5-minute inactivity limit
 * and a 30-minute whole-transfer limit. It also checks that limits passed in actually cut a stream
 * served by FakeModelServer. streamingClients lists, for each client, a factory, a way to read its
 * limits, and a reply split into a beginning and a completing end. A cut stream must start but not
 * finish, and the server must see its connection aborted.
 */
#include "llm/streaming_transport.h"
#include "llm/anthropic_llm_client.h"
#include "llm/openai_llm_client.h"
#include "llm_test_helpers.h"
#include "support/fake_model_server.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

// Defining PrintTo outside the anonymous namespace lets gtest find it by argument-dependent lookup
// and print Limits in failed comparisons.
void PrintTo(const StreamingTransport::Limits& limits, std::ostream* out) {
    *out << "inactivity " << limits.inactivity.count() << " ms, whole transfer " << limits.wholeTransfer.count()
         << " ms";
}

namespace {

using namespace std::chrono_literals;
using Limits = StreamingTransport::Limits;

// One streaming client: how to make it, and its reply as a beginning and an
// end that completes it.
struct StreamingClient {
    const char* name;
    // Passing nullopt uses the constructor without limits, so the client's own defaults apply.
    std::function<std::shared_ptr<LLMClient>(const QString& baseURL, std::optional<Limits>)> make;
    // The reference dynamic_cast throws std::bad_cast if make produced a different client type.
    std::function<Limits(const LLMClient&)> limitsOf;
    // The beginning must yield a Start event, and the end must add what completes the reply with
    // Done.
    QByteArray beginning;
    QByteArray end;
};

const std::vector<StreamingClient>& streamingClients() {
    static const std::vector<StreamingClient> all = {
        {"Anthropic",
         [](const QString& baseURL, std::optional<Limits> limits) -> std::shared_ptr<LLMClient> {
             auto client = std::make_shared<AnthropicClient>(baseURL, QStringLiteral("k"), QStringLiteral("m"),
                                                             AnthropicClient::AuthStyle::xApiKey);
             if (!limits)
                 return std::make_shared<AnthropicLLMClient>(client);
             return std::make_shared<AnthropicLLMClient>(client, *limits);
         },
         [](const LLMClient& client) { return dynamic_cast<const AnthropicLLMClient&>(client).streamLimits(); },
         "data: {\"type\":\"message_start\",\"message\":{}}\n\n"
         "data: {\"type\":\"content_block_start\",\"index\":0,\"content_block\":{\"type\":\"text\"}}\n\n"
         "data: {\"type\":\"content_block_delta\",\"index\":0,\"delta\":{\"type\":\"text_delta\",\"text\":\"a\"}}\n\n",
         "data: {\"type\":\"message_stop\"}\n\n"},
        {"OpenAI",
         [](const QString& baseURL, std::optional<Limits> limits) -> std::shared_ptr<LLMClient> {
             if (!limits)
                 return std::make_shared<OpenAILLMClient>(QStringLiteral("k"), QStringLiteral("m"), baseURL);
             // The OpenAI client takes a sleep function before the limits, so the default one is
             // passed to reach the limits parameter.
             return std::make_shared<OpenAILLMClient>(QStringLiteral("k"), QStringLiteral("m"), baseURL,
                                                      LLMRetry::defaultSleep(), *limits);
         },
         [](const LLMClient& client) { return dynamic_cast<const OpenAILLMClient&>(client).streamLimits(); },
         "data: {\"choices\":[{\"delta\":{\"content\":\"a\"}}]}\n\n", "data: [DONE]\n\n"},
    };
    return all;
}

TEST(StreamingTransportTest, StreamsWaitMinutesForSlowModels) {
    for (const StreamingClient& c : streamingClients()) {
        SCOPED_TRACE(c.name);
        // The address is never contacted, since only the configured limits are read.
        EXPECT_EQ(c.limitsOf(*c.make(QStringLiteral("http://127.0.0.1:1"), std::nullopt)), (Limits{5min, 30min}));
    }
}

// The limits a client is given are the ones its transfers keep: a reply is
// cut once it falls silent for longer than the inactivity limit, or runs
// past the whole-transfer limit while still sending; otherwise it completes.
TEST(StreamingTransportTest, StreamIsCutAtItsLimits) {
    QList<QByteArray> keepAlives;
    // 40 keep-alives 50 ms apart keep the reply sending for about 2 s. Each gap stays under the 1
    // s inactivity limit, but the total runs well past the 500 ms whole-transfer limit.
    for (int i = 0; i < 40; ++i)
        keepAlives.append(": keep-alive\n\n");
    struct Case {
        const char* name;
        bool silent;
        Limits limits;
        bool completes;
    };
    // The silent reply's 1.5 s pause fits within 3 s of inactivity but exceeds 300 ms.
    const Case cases[] = {
        {"silent under the inactivity limit", true, {3s, 1min}, true},
        {"silent past the inactivity limit", true, {300ms, 1min}, false},
        {"sending past the whole-transfer limit", false, {1s, 500ms}, false},
    };
    for (const StreamingClient& client : streamingClients()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(client.name) + ": " + c.name);
            FakeModelServer server;
            // Silent: a pause of 1.5 s before the end. Sending: 40 keep-alives 50 ms apart first.
            FakeModelServer::Reply reply =
                FakeModelServer::sse(c.silent ? QList<QByteArray>{client.beginning, client.end}
                                              : QList<QByteArray>{client.beginning} + keepAlives + QList{client.end});
            reply.pauseMs = c.silent ? 1500 : 50;
            server.enqueue(reply);
            const auto events =
                drain(client.make(server.baseURL(), c.limits)
                          ->streamMessage({{LLMMessage::Role::user, {LLMTextContent{QStringLiteral("x")}}}}, {},
                                          std::nullopt, 5));
            // The beginning is sent before any pause, so Start arrives even for a stream that is
            // later cut.
            ASSERT_FALSE(events.empty());
            EXPECT_TRUE(events.front().is<LLMStreamEvent::Start>());
            EXPECT_EQ(events.back().is<LLMStreamEvent::Done>(), c.completes);
            if (!c.completes) {
                // A cut reply must also close its connection, which the server counts as an
                // aborted stream.
                EXPECT_TRUE(waitUntil([&] { return server.abortedStreams() > 0; }, 5000))
                    << "the cut request leaves the connection";
            }
        }
    }
}

}  // namespace
