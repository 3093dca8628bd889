/*
 * Tests AnthropicLLMClient against a local FakeModelServer that replays queued replies and records
 * each request, so every test checks both what was sent and how the reply became an LLMResponse, a
 * stream of LLMStreamEvent values or an LLMClientError. sendMessage results are awaited with
 * waitOrThrow and streamMessage results are collected with drain. Failed sends are retried on a
 * back-off schedule whose sleeps go through an injected function, recorded here in seconds.
 * Streams report a failure as a single Error event without retrying. Tests that need a clean queue
 * or sleep record build their own server and recorder.
 */
#include "llm/anthropic_llm_client.h"
#include "llm/llm_client_error.h"
#include "llm_test_helpers.h"
#include "support/fake_model_server.h"
#include "support/wait_until.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace {

using json = nlohmann::json;

class AnthropicLLMClientTest : public ::testing::Test {
protected:
    // Defaults to the fixture server with one trailing slash added, which the client is expected
    // to drop; a given base URL replaces the server address entirely, and the key and model name
    // are fixed so request checks can match them.
    std::shared_ptr<AnthropicLLMClient> makeClient(
        AnthropicClient::AuthStyle style = AnthropicClient::AuthStyle::xApiKey, QString baseURL = {}) {
        if (baseURL.isEmpty())
            baseURL = server.baseURL() + QStringLiteral("/");
        return std::make_shared<AnthropicLLMClient>(std::make_shared<AnthropicClient>(
            baseURL, QStringLiteral("sk-test"), QStringLiteral("claude-test"), style, sleeps.function()));
    }

    static LLMMessage user(const QString& text) { return {LLMMessage::Role::user, {LLMTextContent{text}}}; }

    // A minimal successful message with one text block and usage of 7 in and 3 out; the stop
    // reason is spliced into the JSON text, so it must not contain a quote.
    static QByteArray textReply(const char* stopReason = "end_turn") {
        return QByteArray(
                   R"({"id":"m1","type":"message","role":"assistant","content":[{"type":"text","text":"hi"}],"stop_reason":")") +
               stopReason + R"(","usage":{"input_tokens":7,"output_tokens":3}})";
    }

    FakeModelServer server;
    RecordedSleeps sleeps;
};

TEST_F(AnthropicLLMClientTest, RequestCarriesHeadersAndTheConvertedConversation) {
    server.enqueue(FakeModelServer::json(200, textReply()));
    // The grid property nests an array of arrays of strings, to check that item schemas convert
    // recursively.
    LLMToolDefinition tool{QStringLiteral("send"), QStringLiteral("Sends"), {}};
    tool.parameters.properties.emplace(
        QStringLiteral("grid"),
        LLMPropertySchema::arrayOf(
            QStringLiteral("rows"),
            LLMPropertySchema::arrayOf(QStringLiteral("cells"),
                                       {QStringLiteral("string"), QStringLiteral("cell"), nullptr})));
    tool.parameters.required = {QStringLiteral("grid")};
    // Covers each content kind: a text-only user message, assistant text plus a tool call with
    // nested input, two tool results in one message, and an image.
    const QList<LLMMessage> messages = {
        user(QStringLiteral("hello")),
        {LLMMessage::Role::assistant,
         {LLMTextContent{QStringLiteral("calling")},
          LLMToolUseContent{
              QStringLiteral("t1"),
              QStringLiteral("send"),
              {{QStringLiteral("face"), JSONValue("happy")},
               {QStringLiteral("style"), JSONValue(JSONObject{{QStringLiteral("bold"), JSONValue(true)}})}}}}},
        LLMMessage::toolResults({{QStringLiteral("t1"), QStringLiteral("ok"), false},
                                 {QStringLiteral("t2"), QStringLiteral("boom"), true}}),
        {LLMMessage::Role::user, {LLMImageContent{QByteArray("\x89PNG", 4), QStringLiteral("image/png")}}},
    };

    waitOrThrow(makeClient()->sendMessage(messages, QString(), QList<LLMToolDefinition>{tool}, 512));

    ASSERT_EQ(server.requests().size(), 1);
    const auto& request = server.requests().front();
    EXPECT_EQ(request.path, "/v1/messages") << "one trailing slash of the base URL is dropped";
    EXPECT_EQ(request.headers.value("x-api-key"), "sk-test");
    EXPECT_FALSE(request.headers.contains("authorization"));
    EXPECT_EQ(request.headers.value("anthropic-version"), "2023-06-01");
    // JSON equality ignores key order, so this prefix pins the order of the leading keys,
    // including an empty system string that is still sent.
    EXPECT_TRUE(request.body.startsWith(R"({"model":"claude-test","max_tokens":512,"system":"","tools":)"))
        << request.body.constData();
    // A user message holding only text collapses to a plain content string, tool results become
    // tool_result blocks in one user message, and the image bytes are sent base64-encoded; having
    // tools adds tool_choice auto with parallel tool use disabled.
    const json expected = json::parse(R"({
      "model":"claude-test","max_tokens":512,"system":"",
      "tools":[{"name":"send","description":"Sends","input_schema":{"type":"object","properties":{
        "grid":{"type":"array","description":"rows","items":{"type":"array","description":"cells",
                "items":{"type":"string","description":"cell"}}}},"required":["grid"]}}],
      "tool_choice":{"type":"auto","disable_parallel_tool_use":true},
      "messages":[
        {"role":"user","content":"hello"},
        {"role":"assistant","content":[{"type":"text","text":"calling"},
          {"type":"tool_use","id":"t1","name":"send","input":{"face":"happy","style":{"bold":true}}}]},
        {"role":"user","content":[{"type":"tool_result","tool_use_id":"t1","content":"ok"},
                                  {"type":"tool_result","tool_use_id":"t2","content":"boom"}]},
        {"role":"user","content":[{"type":"image","source":{"type":"base64","media_type":"image/png","data":"iVBORw=="}}]}
      ]})");
    EXPECT_EQ(request.json(), expected);
}

TEST_F(AnthropicLLMClientTest, AzureSendsTheKeyAsBearerAndNoToolsMeansNoToolKeys) {
    server.enqueue(FakeModelServer::json(200, textReply()));
    // The bearer style replaces the x-api-key header with an authorization header, and with
    // nullopt tools both tool keys are left out.
    waitOrThrow(makeClient(AnthropicClient::AuthStyle::bearer)
                    ->sendMessage({user(QStringLiteral("x"))}, QStringLiteral("be brief"), std::nullopt, 5));
    const auto& request = server.requests().front();
    EXPECT_EQ(request.headers.value("authorization"), "Bearer sk-test");
    EXPECT_FALSE(request.headers.contains("x-api-key"));
    EXPECT_FALSE(request.json().contains("tools"));
    EXPECT_FALSE(request.json().contains("tool_choice"));
    EXPECT_EQ(request.json()["system"], "be brief");
}

TEST_F(AnthropicLLMClientTest, ResponsesDecodeWithNestedInputsAndSkipUnknownBlocks) {
    struct Case {
        const char* stopReason;
        LLMResponse::StopReason expected;
    };
    // end_turn and stop_sequence both map to stop, tool_use maps to toolUse and max_tokens maps to
    // length.
    for (const Case& c :
         {Case{"end_turn", LLMResponse::StopReason::stop}, Case{"tool_use", LLMResponse::StopReason::toolUse},
          Case{"max_tokens", LLMResponse::StopReason::length}, Case{"stop_sequence", LLMResponse::StopReason::stop}}) {
        // The thinking block is a kind the decoder skips, which is why two content items are
        // expected; the tool input nests an object and an array holding a fractional number and
        // null.
        server.enqueue(FakeModelServer::json(
            200, QByteArray(R"({"id":"m","type":"message","role":"assistant","stop_reason":")") + c.stopReason +
                     R"(","content":[{"type":"thinking","thinking":"hmm"},{"type":"text","text":"a"},
                  {"type":"tool_use","id":"t","name":"n","input":{"o":{"k":[1,2.5,null]},"b":true}}]})"));
        const LLMResponse response =
            waitOrThrow(makeClient()->sendMessage({user(QStringLiteral("x"))}, {}, std::nullopt, 5));
        EXPECT_EQ(response.stopReason, c.expected) << c.stopReason;
        ASSERT_EQ(response.content.size(), 2u);
        EXPECT_EQ(response.textContent(), QStringLiteral("a"));
        const JSONObject expectedInput{
            {QStringLiteral("o"),
             JSONValue(JSONObject{
                 {QStringLiteral("k"), JSONValue(JSONValue::Array{JSONValue(1), JSONValue(2.5), JSONValue()})}})},
            {QStringLiteral("b"), JSONValue(true)}};
        EXPECT_EQ(response.toolCalls().value(0).arguments, expectedInput);
        EXPECT_EQ(response.usage, LLMUsage{}) << "no usage reads as zero";
    }
}

TEST_F(AnthropicLLMClientTest, RetriesFollowTheBackOffScheduleAndEndWithTheLastError) {
    using Headers = QList<QPair<QByteArray, QByteArray>>;
    // An API error body: its error.message becomes the error's message, while any other body is
    // reported verbatim.
    const QByteArray overloaded = R"({"type":"error","error":{"type":"overloaded_error","message":"busy"}})";
    struct Case {
        const char* name;
        QList<FakeModelServer::Reply> replies;
        std::vector<long long> sleeps;
        std::optional<LLMClientError::Kind> error;
        int status = 0;
        // A null message skips the check, while QString("") in the redirect case requires an empty
        // message.
        QString message;
    };
    // Up to four attempts are made, with sleeps of 2, 4 and 8 seconds between them and none after
    // the last. For a 429, a Retry-After of 30 sleeps 30, while 1, 2.9, a date and 86400 all sleep
    // the back-off of 2; on a 503 the header is ignored. A 401, 400, 404, 201, a 307 redirect and
    // a 200 with a bad body each fail after one request.
    const std::vector<Case> cases = {
        {"four 503s",
         {FakeModelServer::json(503, "a"), FakeModelServer::json(503, "b"), FakeModelServer::json(503, "c"),
          FakeModelServer::json(503, overloaded)},
         {2, 4, 8},
         LLMClientError::Kind::serverError,
         503,
         QStringLiteral("busy")},
        {"529 then success",
         {FakeModelServer::json(529, overloaded), FakeModelServer::json(200, textReply())},
         {2},
         std::nullopt,
         0,
         {}},
        {"Retry-After 30",
         {FakeModelServer::json(429, "", Headers{{"Retry-After", "30"}}), FakeModelServer::json(200, textReply())},
         {30},
         std::nullopt,
         0,
         {}},
        {"Retry-After 1",
         {FakeModelServer::json(429, "", Headers{{"retry-after", "1"}}), FakeModelServer::json(200, textReply())},
         {2},
         std::nullopt,
         0,
         {}},
        {"Retry-After 2.9",
         {FakeModelServer::json(429, "", Headers{{"retry-after", "2.9"}}), FakeModelServer::json(200, textReply())},
         {2},
         std::nullopt,
         0,
         {}},
        {"Retry-After as date",
         {FakeModelServer::json(429, "", Headers{{"Retry-After", "Wed, 21 Oct 2015 07:28:00 GMT"}}),
          FakeModelServer::json(200, textReply())},
         {2},
         std::nullopt,
         0,
         {}},
        {"Retry-After beyond a minute",
         {FakeModelServer::json(429, "", Headers{{"Retry-After", "86400"}}), FakeModelServer::json(200, textReply())},
         {2},
         std::nullopt,
         0,
         {}},
        {"Retry-After of a 503 ignored",
         {FakeModelServer::json(503, "", Headers{{"Retry-After", "30"}}), FakeModelServer::json(200, textReply())},
         {2},
         std::nullopt,
         0,
         {}},
        {"four 429s",
         {FakeModelServer::json(429, ""), FakeModelServer::json(429, ""), FakeModelServer::json(429, ""),
          FakeModelServer::json(429, "", Headers{{"Retry-After", "7"}})},
         {2, 4, 8},
         LLMClientError::Kind::rateLimited,
         429,
         {}},
        {"401", {FakeModelServer::json(401, "")}, {}, LLMClientError::Kind::invalidAPIKey, 401, {}},
        {"400 with API error",
         {FakeModelServer::json(400,
                                R"({"type":"error","error":{"type":"invalid_request_error","message":"bad field"}})")},
         {},
         LLMClientError::Kind::serverError,
         400,
         QStringLiteral("bad field")},
        {"404 html",
         {FakeModelServer::json(404, "<html>nope</html>")},
         {},
         LLMClientError::Kind::serverError,
         404,
         QStringLiteral("<html>nope</html>")},
        {"201 is not success",
         {FakeModelServer::json(201, textReply())},
         {},
         LLMClientError::Kind::serverError,
         201,
         QString::fromUtf8(textReply())},
        {"no redirect to another origin",
         {FakeModelServer::json(307, "moved", Headers{{"Location", "http://localhost:9/v1/messages"}})},
         {},
         LLMClientError::Kind::serverError,
         307,
         QString("")},
        {"200 with bad body", {FakeModelServer::json(200, "{}")}, {}, LLMClientError::Kind::decodingError, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh server and recorder for each case keep queued replies and recorded sleeps from
        // leaking between cases.
        FakeModelServer fresh;
        RecordedSleeps recorded;
        for (const auto& reply : c.replies)
            fresh.enqueue(reply);
        auto client = std::make_shared<AnthropicLLMClient>(
            std::make_shared<AnthropicClient>(fresh.baseURL(), QStringLiteral("k"), QStringLiteral("m"),
                                              AnthropicClient::AuthStyle::xApiKey, recorded.function()));
        std::optional<LLMClientError> caught;
        try {
            waitOrThrow(client->sendMessage({user(QStringLiteral("x"))}, {}, std::nullopt, 5));
        } catch (const LLMClientError& error) {
            caught = error;
        }
        // The request count must equal the number of queued replies, so each case uses all of its
        // replies and asks for no more.
        EXPECT_EQ(fresh.requests().size(), c.replies.size());
        EXPECT_EQ(*recorded.seconds, c.sleeps);
        ASSERT_EQ(caught.has_value(), c.error.has_value()) << (caught ? qPrintable(caught->description()) : "");
        if (!caught)
            continue;
        EXPECT_EQ(caught->kind(), *c.error);
        // A status of 0 skips the check, as in the decoding-error case.
        if (c.status) {
            EXPECT_EQ(caught->status(), c.status);
        }
        if (!c.message.isNull()) {
            EXPECT_EQ(caught->message(), c.message);
        }
    }
}

TEST_F(AnthropicLLMClientTest, UnreachableServiceIsRetriedThenReportedAsNetworkError) {
    // Port 1 on the loopback address is expected to refuse connections, so every attempt fails
    // without an HTTP reply.
    auto client = makeClient(AnthropicClient::AuthStyle::xApiKey, QStringLiteral("http://127.0.0.1:1"));
    try {
        waitOrThrow(client->sendMessage({user(QStringLiteral("x"))}, {}, std::nullopt, 5));
        FAIL();
    } catch (const LLMClientError& error) {
        EXPECT_EQ(error.kind(), LLMClientError::Kind::networkError);
        EXPECT_TRUE(error.description().startsWith(QStringLiteral("Network error: ")))
            << qPrintable(error.description());
    }
    // Network errors are retried on the same 2, 4, 8 schedule as server errors.
    EXPECT_EQ(*sleeps.seconds, (std::vector<long long>{2, 4, 8}));
}

TEST_F(AnthropicLLMClientTest, CancellingDuringBackOffEndsWithCancellation) {
    server.enqueue(FakeModelServer::json(503, ""));
    // No sleep function is passed, so the client waits through its own back-off, and the cancel
    // fired after 200 ms lands during that wait.
    auto client = std::make_shared<AnthropicLLMClient>(std::make_shared<AnthropicClient>(
        server.baseURL(), QStringLiteral("k"), QStringLiteral("m"), AnthropicClient::AuthStyle::xApiKey));
    CancelSource source;
    QTimer::singleShot(200, [&] { source.cancel(); });
    EXPECT_THROW(waitOrThrow(client->sendMessage({user(QStringLiteral("x"))}, {}, std::nullopt, 5, source.token())),
                 CancelledError);
    // Only the first request was made: cancelling ends the wait before a second attempt and
    // surfaces as CancelledError rather than LLMClientError.
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(AnthropicLLMClientTest, AnInvalidBaseURLFailsBeforeSending) {
    auto client = makeClient(AnthropicClient::AuthStyle::xApiKey, QStringLiteral("not a url"));
    try {
        waitOrThrow(client->sendMessage({user(QStringLiteral("x"))}, {}, std::nullopt, 5));
        FAIL();
    } catch (const LLMClientError& error) {
        // The URL is rejected before any request is sent, and the error reads as an API error with
        // status 0.
        EXPECT_EQ(error.description(), QStringLiteral("Anthropic API error (HTTP 0): Invalid base URL: not a url"));
    }
    // Streaming reports the same failure as its only event.
    const auto events = drain(client->streamMessage({user(QStringLiteral("x"))}, {}, std::nullopt, 5));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].get<LLMStreamEvent::Error>()->message,
              QStringLiteral("Anthropic API error (HTTP 0): Invalid base URL: not a url"));
}

// Frames one server-sent event with CRLF line endings; the streaming test mixes these with bare LF
// lines, so the parser must accept both.
QByteArray event(const char* type, const char* data) {
    return QByteArray("event: ") + type + "\r\ndata: " + data + "\r\n\r\n";
}

TEST_F(AnthropicLLMClientTest, StreamedToolCallArrivesPieceByPieceAndAssemblesInBlockOrder) {
    // The tool block (index 1) opens before the text block (index 0); a comment line, a ping and a
    // data line that is not JSON are mixed in; and one more delta follows message_stop.
    const QByteArray body =
        event("message_start",
              R"({"type":"message_start","message":{"usage":{"input_tokens":25,"output_tokens":1}}})") +
        ": keep-alive comment\n\n" +
        event(
            "content_block_start",
            R"({"type":"content_block_start","index":1,"content_block":{"type":"tool_use","id":"t1","name":"send"}})") +
        event("ping", R"({"type":"ping"})") +
        event("content_block_start",
              R"({"type":"content_block_start","index":0,"content_block":{"type":"text","text":""}})") +
        event("content_block_delta",
              R"({"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":"Hel"}})") +
        event("content_block_delta",
              R"({"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":"lo é"}})") +
        event(
            "content_block_delta",
            R"({"type":"content_block_delta","index":1,"delta":{"type":"input_json_delta","partial_json":"{\"face\":\"hap"}})") +
        "data: not json\n\n" +
        event(
            "content_block_delta",
            R"({"type":"content_block_delta","index":1,"delta":{"type":"input_json_delta","partial_json":"py\",\"o\":{\"n\":1}}"}})") +
        event("content_block_stop", R"({"type":"content_block_stop","index":1})") +
        event("message_delta",
              R"({"type":"message_delta","delta":{"stop_reason":"tool_use"},"usage":{"output_tokens":80}})") +
        event("message_stop", R"({"type":"message_stop"})") +
        event("content_block_delta",
              R"({"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":"never"}})");
    // Split everywhere, also inside the two bytes of "é".
    QList<QByteArray> chunks;
    for (qsizetype i = 0; i < body.size(); i += 7)
        chunks.append(body.mid(i, 7));
    server.enqueue(FakeModelServer::sse(chunks));

    const auto events =
        drain(makeClient()->streamMessage({user(QStringLiteral("x"))}, {}, QList<LLMToolDefinition>{}, 50));

    // Eight events in all: the comment, the ping, the bad data line and the text block's start
    // produce none, and the delta after message_stop is dropped.
    ASSERT_EQ(events.size(), 8u);
    EXPECT_TRUE(events[0].is<LLMStreamEvent::Start>());
    EXPECT_EQ(events[1].get<LLMStreamEvent::ToolCallStart>()->id, QStringLiteral("t1"));
    EXPECT_EQ(events[2].get<LLMStreamEvent::TextDelta>()->text, QStringLiteral("Hel"));
    EXPECT_EQ(events[3].get<LLMStreamEvent::TextDelta>()->text, QStringLiteral("lo é"));
    // Each tool delta carries its own fragment and also the arguments accumulated so far.
    EXPECT_EQ(events[4].get<LLMStreamEvent::ToolCallDelta>()->accumulatedArguments, QStringLiteral(R"({"face":"hap)"));
    const auto* secondDelta = events[5].get<LLMStreamEvent::ToolCallDelta>();
    EXPECT_EQ(secondDelta->argumentsDelta, QStringLiteral(R"(py","o":{"n":1}})"));
    EXPECT_EQ(secondDelta->accumulatedArguments, QStringLiteral(R"({"face":"happy","o":{"n":1}})"));
    const JSONObject arguments{{QStringLiteral("face"), JSONValue("happy")},
                               {QStringLiteral("o"), JSONValue(JSONObject{{QStringLiteral("n"), JSONValue(1)}})}};
    EXPECT_EQ(events[6].get<LLMStreamEvent::ToolCallEnd>()->arguments, arguments);
    const auto& response = events[7].get<LLMStreamEvent::Done>()->response;
    EXPECT_EQ(response.stopReason, LLMResponse::StopReason::toolUse);
    // Input tokens come from message_start and output tokens from message_delta, whose 80 replaces
    // the 1 reported at the start.
    EXPECT_EQ(response.usage, (LLMUsage{25, 80}));
    // The final content is ordered by block index, not by arrival, so the text comes first; its
    // deltas join across the chunk boundaries into one string.
    ASSERT_EQ(response.content.size(), 2u);
    EXPECT_EQ(std::get<LLMTextContent>(response.content[0]).text, QStringLiteral("Hello é"));
    EXPECT_EQ(std::get<LLMToolUseContent>(response.content[1]).arguments, arguments);

    const json sent = server.requests().front().json();
    EXPECT_EQ(sent["stream"], true);
    EXPECT_EQ(server.requests().front().headers.value("accept"), "text/event-stream");
    // An empty tool list is sent as an empty array, unlike nullopt, which leaves the key out.
    EXPECT_EQ(sent["tools"], json::array());
}

TEST_F(AnthropicLLMClientTest, StreamThatBreaksOffEndsWithoutDoneAndErrorsAreNotRetried) {
    server.enqueue(FakeModelServer::sse(
        {event("message_start", R"({"type":"message_start","message":{}})"),
         event("content_block_delta",
               R"({"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":"par"}})")}));
    // The stream ends without message_stop, so no Done event follows the delta and no Error event
    // is added either.
    auto events = drain(makeClient()->streamMessage({user(QStringLiteral("x"))}, {}, std::nullopt, 50));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(events[0].is<LLMStreamEvent::Start>());
    EXPECT_EQ(events[1].get<LLMStreamEvent::TextDelta>()->text, QStringLiteral("par"));

    // A 529 on a stream is reported at once as one Error event holding the raw body, and the total
    // of two requests shows it was not retried.
    server.enqueue(FakeModelServer::json(529, R"({"type":"error"})"));
    events = drain(makeClient()->streamMessage({user(QStringLiteral("x"))}, {}, std::nullopt, 50));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].get<LLMStreamEvent::Error>()->message,
              QStringLiteral(R"(Anthropic API error (HTTP 529): {"type":"error"})"));
    EXPECT_EQ(server.requests().size(), 2);

    // An unreachable server on a stream likewise gives one Error event, without retries.
    events = drain(makeClient(AnthropicClient::AuthStyle::xApiKey, QStringLiteral("http://127.0.0.1:1"))
                       ->streamMessage({user(QStringLiteral("x"))}, {}, std::nullopt, 5));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].get<LLMStreamEvent::Error>()->message,
              QStringLiteral("Network error: No HTTP response received"));
}

TEST_F(AnthropicLLMClientTest, DroppingTheStreamAbortsTheRequest) {
    QList<QByteArray> chunks;
    // 200 events 20 ms apart take about 4 s, longer than the 3 s wait below, so the server sees an
    // abort in time only if dropping the stream cancels the request.
    for (int i = 0; i < 200; ++i)
        chunks.append(event("content_block_delta",
                            R"({"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":"x"}})"));
    auto reply = FakeModelServer::sse(chunks);
    reply.pauseMs = 20;
    server.enqueue(reply);
    {
        // Leaving this scope after the first event destroys the stream while the reply is still
        // arriving.
        auto events = makeClient()->streamMessage({user(QStringLiteral("x"))}, {}, std::nullopt, 50);
        ASSERT_TRUE(QCoro::waitFor(nextEvent(events)).has_value());
    }
    EXPECT_TRUE(waitUntil([&] { return server.abortedStreams() > 0; }, 3000));
}

}  // namespace

namespace {

TEST_F(AnthropicLLMClientTest, RepliesWithWrongTypesFailToDecode) {
    // Each reply is well-formed JSON with one field of the wrong type or range, such as a token
    // count beyond the signed 64-bit range, a content object instead of an array, or a null role;
    // every one must fail as decodingError rather than be partly read.
    const char* const replies[] = {
        R"({"id":"m","type":"message","role":"assistant","content":[],"usage":"many"})",
        R"({"id":"m","type":"message","role":"assistant","content":[],"usage":{"input_tokens":18446744073709551615}})",
        R"({"id":"m","type":"message","role":"assistant","content":[],"stop_reason":5})",
        R"({"id":"m","type":"message","role":"assistant","content":{"type":"text","text":"a"}})",
        R"({"id":"m","type":"message","role":"assistant","content":["a"]})",
        R"({"id":"m","type":"message","role":"assistant","content":[{"type":"tool_use","id":5,"name":"n","input":{}}]})",
        R"({"id":"m","type":"message","role":null,"content":[]})",
    };
    for (const char* reply : replies) {
        SCOPED_TRACE(reply);
        server.enqueue(FakeModelServer::json(200, reply));
        try {
            waitOrThrow(makeClient()->sendMessage({user(QStringLiteral("x"))}, {}, std::nullopt, 5));
            ADD_FAILURE() << "decoded";
        } catch (const LLMClientError& error) {
            EXPECT_EQ(error.kind(), LLMClientError::Kind::decodingError);
        }
    }
}

// An event that does not fit its record is skipped whole: the stream reads
// as if it had never been sent.
TEST_F(AnthropicLLMClientTest, StreamEventWithAWrongTypeIsSkippedWhole) {
    // Reports 25 input tokens; the good events then add a text block and a tool call with empty
    // arguments, and message_delta sets the stop reason and 80 output tokens.
    const QByteArray start = R"({"type":"message_start","message":{"usage":{"input_tokens":25,"output_tokens":1}}})";
    const QList<QByteArray> good = {
        R"({"type":"content_block_start","index":0,"content_block":{"type":"text","text":""}})",
        R"({"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":"a"}})",
        R"({"type":"content_block_start","index":1,"content_block":{"type":"tool_use","id":"t","name":"f"}})",
        R"({"type":"content_block_delta","index":1,"delta":{"type":"input_json_delta","partial_json":"{}"}})",
        R"({"type":"content_block_stop","index":1})",
        R"({"type":"message_delta","delta":{"stop_reason":"tool_use"},"usage":{"output_tokens":80}})",
    };
    // Each bad event names a real event type but has a field of the wrong type or range, such as a
    // string index or an index of 2^32; the last one, with a numeric type, fits no event at all.
    const QByteArray bad[] = {
        R"({"type":"message_start","message":"m"})",
        R"({"type":"message_start","message":{"usage":"none"}})",
        R"({"type":"message_start","message":{"usage":{"input_tokens":2.5}}})",
        R"({"type":"content_block_start","index":0,"content_block":{"type":"text","name":5}})",
        R"({"type":"content_block_start","index":"1","content_block":{"type":"text"}})",
        R"({"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":"x","stop_reason":5}})",
        R"({"type":"content_block_delta","index":4294967296,"delta":{"type":"text_delta","text":"x"}})",
        R"({"type":"content_block_delta","index":1,"delta":{"type":"input_json_delta","partial_json":[1]}})",
        R"({"type":"content_block_stop","index":null})",
        R"({"type":"message_delta","delta":"end"})",
        R"({"type":"message_delta","delta":{"stop_reason":"max_tokens"},"usage":{"output_tokens":"9"}})",
        R"({"type":"message_delta","delta":{"stop_reason":"max_tokens"},"usage":[9]})",
        R"({"type":5})",
    };
    // Sends the events as data lines without event names, so the parser must go by the JSON type
    // field, and always closes the stream with message_stop.
    const auto stream = [&](const QList<QByteArray>& events) {
        QByteArray body;
        for (const QByteArray& data : events)
            body += "data: " + data + "\n\n";
        body += R"(data: {"type":"message_stop"})"
                "\n\n";
        server.enqueue(FakeModelServer::sse({body}));
        return describe(drain(makeClient()->streamMessage({user(QStringLiteral("x"))}, {}, std::nullopt, 5)));
    };
    const QStringList expected = stream(QList{start} + good);
    ASSERT_EQ(expected, (QStringList{"start", "text a", "call start 1 t f", "call delta 1 {} {}", "call end 1 t f {}",
                                     "done [text a, call t f] stop 2, usage 25/80"}));
    for (const QByteArray& event : bad) {
        SCOPED_TRACE(event.constData());
        // Each bad event goes between the tool-call delta and the block stop, and the result must
        // equal the good run exactly, so a skipped event may not even partly apply the text or
        // usage it carries.
        EXPECT_EQ(stream(QList{start} + good.mid(0, 4) + QList{event} + good.mid(4)), expected);
    }
}

}  // namespace
