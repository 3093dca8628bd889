/*
 * Checks how both clients end a call that is cancelled while its request is in flight. Each case
 * queues some 503 replies and then one reply whose body never ends. It waits until that last
 * request reaches the fake server, cancels, and classifies what the call throws.
 */
#include "llm/llm_retry.h"
#include "llm/anthropic_llm_client.h"
#include "llm/llm_client_error.h"
#include "llm/openai_llm_client.h"
#include "llm_test_helpers.h"
#include "support/fake_model_server.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

using MakeClient = std::function<std::shared_ptr<LLMClient>(const FakeModelServer&, const RecordedSleeps&)>;

// Back-off goes through RecordedSleeps, so the retries after 503 replies do not wait in real time.
std::shared_ptr<LLMClient> anthropicClient(const FakeModelServer& server, const RecordedSleeps& sleeps) {
    return std::make_shared<AnthropicLLMClient>(
        std::make_shared<AnthropicClient>(server.baseURL(), QStringLiteral("k"), QStringLiteral("m"),
                                          AnthropicClient::AuthStyle::xApiKey, sleeps.function()));
}

std::shared_ptr<LLMClient> openAIClient(const FakeModelServer& server, const RecordedSleeps& sleeps) {
    return std::make_shared<OpenAILLMClient>(QStringLiteral("k"), QStringLiteral("m"), server.baseURL(),
                                             sleeps.function());
}

// A reply whose head arrives and whose body never ends, so the request is
// still in flight when the test cancels it.
FakeModelServer::Reply unfinished() {
    FakeModelServer::Reply reply = FakeModelServer::sse({"{", "}"});
    // Holding the body back for a minute keeps the request open well past the cancel.
    reply.pauseMs = 60'000;
    return reply;
}

enum class Outcome { networkError, cancelled };

std::ostream& operator<<(std::ostream& out, Outcome outcome) {
    return out << (outcome == Outcome::networkError ? "network error" : "cancelled");
}

Outcome cancelInFlight(const MakeClient& make, int failedAttemptsBefore) {
    FakeModelServer server;
    RecordedSleeps sleeps;
    for (int i = 0; i < failedAttemptsBefore; ++i)
        server.enqueue(FakeModelServer::json(503, "busy"));
    server.enqueue(unfinished());
    CancelSource source;
    const auto client = make(server, sleeps);
    auto call = client->sendMessage({{LLMMessage::Role::user, {LLMTextContent{QStringLiteral("x")}}}}, {}, std::nullopt,
                                    5, source.token());
    // Cancelling before the last request has arrived would catch the client in back-off or before
    // sending rather than mid-request.
    EXPECT_TRUE(server.waitForRequests(failedAttemptsBefore + 1));
    source.cancel();
    try {
        waitOrThrow(std::move(call));
    } catch (const LLMClientError& error) {
        // A client error must be a network error; any other kind is reported as a failure, though
        // the outcome is still returned.
        EXPECT_EQ(error.kind(), LLMClientError::Kind::networkError) << qPrintable(error.description());
        return Outcome::networkError;
    } catch (const CancelledError&) {
        return Outcome::cancelled;
    }
    // Reaching this point means the call returned a value even though it was cancelled.
    ADD_FAILURE() << "the cancelled call returned";
    return Outcome::cancelled;
}

// A cancelled request fails as a transport failure: with attempts left the
// back-off that follows ends the call as cancelled; the last attempt has no
// back-off and reports the transport failure itself.
TEST(LLMRetryTest, CancellingARequestInFlightEndsLikeItsTransportFailure) {
    struct Case {
        const char* name;
        MakeClient make;
        int failedAttemptsBefore;
        Outcome outcome;
    };
    // Three 503s before the unfinished reply make the cancelled request the fourth, which these
    // cases treat as the last attempt. With none before, it is the first.
    const Case cases[] = {
        {"Anthropic, first attempt", anthropicClient, 0, Outcome::cancelled},
        {"Anthropic, last attempt", anthropicClient, 3, Outcome::networkError},
        {"OpenAI, first attempt", openAIClient, 0, Outcome::cancelled},
        {"OpenAI, last attempt", openAIClient, 3, Outcome::networkError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cancelInFlight(c.make, c.failedAttemptsBefore), c.outcome);
    }
}

}  // namespace
