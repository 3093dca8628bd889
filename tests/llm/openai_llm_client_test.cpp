/*
 * Exercises OpenAILLMClient against a fake model server. It covers how messages, images, tool
 * calls, tool results and tool definitions become a chat-completions request, and how replies map
 * to stop reasons, arguments and usage. It also covers which HTTP failures are retried with what
 * back-off, how a server-sent-event stream becomes events, and how strictly replies and stream
 * chunks are type-checked. The fixture gives each test one server and one sleep recorder; the
 * retry test builds its own per case so counts start from zero.
 */
#include "llm/openai_llm_client.h"
#include "llm/llm_client_error.h"
#include "llm_test_helpers.h"
#include "support/fake_model_server.h"

#include <gtest/gtest.h>

namespace {

using json = nlohmann::json;

class OpenAILLMClientTest : public ::testing::Test {
protected:
    // By default the base URL ends in a slash. The client must drop it, since the request path
    // checked below is still "/v1/chat/completions".
    std::shared_ptr<OpenAILLMClient> makeClient(QString baseURL = {}) {
        return std::make_shared<OpenAILLMClient>(QStringLiteral("sk-o"), QStringLiteral("gpt-test"),
                                                 baseURL.isEmpty() ? server.baseURL() + QStringLiteral("/") : baseURL,
                                                 sleeps.function());
    }
    static LLMMessage user(const QString& text) { return {LLMMessage::Role::user, {LLMTextContent{text}}}; }

    FakeModelServer server;
    RecordedSleeps sleeps;
};

TEST_F(OpenAILLMClientTest, RequestConvertsRolesImagesToolCallsAndResults) {
    server.enqueue(FakeModelServer::json(
        200,
        R"({"choices":[{"message":{"content":"ok"},"finish_reason":"stop"}],"usage":{"prompt_tokens":4,"completion_tokens":2}})"));
    LLMToolDefinition tool{QStringLiteral("send"), QStringLiteral("Sends"), {}};
    // The tool's own type is overwritten: the expected request says "object" regardless. The
    // property gets an empty description, and "required" is an empty list.
    tool.parameters.type = QStringLiteral("ignored");
    tool.parameters.properties.emplace(QStringLiteral("face"),
                                       LLMPropertySchema{QStringLiteral("string"), QString(), nullptr});
    const QList<LLMMessage> messages = {
        {LLMMessage::Role::user,
         {LLMTextContent{QStringLiteral("look")},
          LLMImageContent{QByteArray("\x89PNG", 4), QStringLiteral("image/png")}}},
        {LLMMessage::Role::assistant,
         {LLMToolUseContent{QStringLiteral("c1"),
                            QStringLiteral("send"),
                            {{QStringLiteral("b"), JSONValue(1)},
                             {QStringLiteral("a"), JSONValue(JSONObject{{QStringLiteral("z"), JSONValue(true)},
                                                                        {QStringLiteral("y"), JSONValue()}})}}}}},
        LLMMessage::toolResults({{QStringLiteral("c1"), QStringLiteral("done"), true}}),
        {LLMMessage::Role::assistant, {LLMTextContent{QStringLiteral("one")}, LLMTextContent{QStringLiteral("two")}}},
        {LLMMessage::Role::user, {}},
    };
    const LLMResponse response =
        waitOrThrow(makeClient()->sendMessage(messages, QStringLiteral("sys"), QList<LLMToolDefinition>{tool}, 64));
    EXPECT_EQ(response.textContent(), QStringLiteral("ok"));
    // prompt_tokens and completion_tokens fill LLMUsage as 4 and 2.
    EXPECT_EQ(response.usage, (LLMUsage{4, 2}));

    const auto& request = server.requests().front();
    EXPECT_EQ(request.path, "/v1/chat/completions");
    EXPECT_EQ(request.headers.value("authorization"), "Bearer sk-o");
    // The system prompt comes first as a system message, and text plus image become a content
    // array, the image as a base64 data URL. The tool call goes with null content and its
    // arguments as a string with keys sorted at each level (b,a and z,y given; a,b and y,z sent).
    // The tool result becomes role "tool" with tool_call_id, two text blocks join with a newline,
    // and a message with no blocks sends an empty string.
    const json expected = json::parse(R"({"model":"gpt-test","max_tokens":64,"messages":[
      {"role":"system","content":"sys"},
      {"role":"user","content":[{"type":"text","text":"look"},{"type":"image_url","image_url":{"url":"data:image/png;base64,iVBORw=="}}]},
      {"role":"assistant","content":null,"tool_calls":[{"id":"c1","type":"function","function":{"name":"send","arguments":"{\"a\":{\"y\":null,\"z\":true},\"b\":1}"}}]},
      {"role":"tool","content":"done","tool_call_id":"c1"},
      {"role":"assistant","content":"one\ntwo"},
      {"role":"user","content":""}],
      "tools":[{"type":"function","function":{"name":"send","description":"Sends","parameters":{"type":"object","properties":{"face":{"type":"string","description":""}},"required":[]}}}]})");
    EXPECT_EQ(request.json(), expected);

    server.enqueue(FakeModelServer::json(200, R"({"choices":[]})"));
    const LLMResponse empty =
        waitOrThrow(makeClient()->sendMessage({user(QStringLiteral("x"))}, QString(), QList<LLMToolDefinition>{}, 5));
    // An empty choices list does not throw. It returns a response whose stop reason is error, with
    // an explanatory message.
    EXPECT_EQ(empty.stopReason, LLMResponse::StopReason::error);
    EXPECT_EQ(empty.errorMessage, QStringLiteral("OpenAI response contained no choices"));
    const json second = server.requests().at(1).json();
    EXPECT_FALSE(second.contains("tools")) << "an empty tool list sends no tools";
    EXPECT_EQ(second["messages"].size(), 1u) << "an empty system prompt sends no system message";
}

TEST_F(OpenAILLMClientTest, RepliesMapFinishReasonsAndArguments) {
    struct Case {
        const char* reply;
        LLMResponse::StopReason stop;
        JSONObject arguments;
    };
    // Whole numbers come back as integers and 0.5 as a double, so the expected object uses the
    // same kinds.
    const JSONObject typed{{QStringLiteral("i"), JSONValue(1)},
                           {QStringLiteral("z"), JSONValue(0)},
                           {QStringLiteral("b"), JSONValue(true)},
                           {QStringLiteral("d"), JSONValue(0.5)}};
    // A missing finish_reason with tool calls gives toolUse, while an explicit "stop" or "length"
    // wins even when tool calls are present. Arguments that are not a JSON object, such as "[1]"
    // or an empty string, leave the call with empty arguments instead of failing the reply.
    const std::vector<Case> cases = {
        {R"({"choices":[{"message":{"tool_calls":[{"id":"c","type":"function","function":{"name":"f","arguments":"{\"i\":1,\"z\":0,\"b\":true,\"d\":0.5}"}}]}}]})",
         LLMResponse::StopReason::toolUse, typed},
        {R"({"choices":[{"message":{"tool_calls":[{"id":"c","type":"function","function":{"name":"f","arguments":"[1]"}}]},"finish_reason":"stop"}]})",
         LLMResponse::StopReason::stop,
         {}},
        {R"({"choices":[{"message":{"tool_calls":[{"id":"c","type":"function","function":{"name":"f","arguments":""}}]},"finish_reason":"length"}]})",
         LLMResponse::StopReason::length,
         {}},
    };
    for (const Case& c : cases) {
        server.enqueue(FakeModelServer::json(200, c.reply));
        const LLMResponse response =
            waitOrThrow(makeClient()->sendMessage({user(QStringLiteral("x"))}, QString(), std::nullopt, 5));
        EXPECT_EQ(response.stopReason, c.stop) << c.reply;
        EXPECT_EQ(response.toolCalls().value(0).arguments, c.arguments) << c.reply;
    }
    server.enqueue(FakeModelServer::json(
        200, R"({"choices":[{"message":{"tool_calls":[{"id":"c","function":{"name":"f","arguments":"{}"}}]}}]})"));
    EXPECT_THROW(waitOrThrow(makeClient()->sendMessage({user(QStringLiteral("x"))}, QString(), std::nullopt, 5)),
                 LLMClientError)
        << "a tool call without its type is not a valid reply";
}

TEST_F(OpenAILLMClientTest, RetriesServerErrorsButNot529) {
    using Headers = QList<QPair<QByteArray, QByteArray>>;
    const QByteArray ok = R"({"choices":[{"message":{"content":"ok"}}]})";
    struct Case {
        const char* name;
        QList<FakeModelServer::Reply> replies;
        std::vector<long long> sleeps;
        int errorStatus;
        QString message;
    };
    // Back-off doubles from 2 s, so 503, 503, 200 sleeps 2 then 4. Four 502s make four requests
    // and three sleeps (2, 4, 8), then throw with the message taken from the last reply's JSON
    // error. This client does not retry 529. A Retry-After of 10 on a 429 sets the sleep to 10.
    // 401 is not retried.
    const std::vector<Case> cases = {
        {"503, 503, 200",
         {FakeModelServer::json(503, ""), FakeModelServer::json(503, ""), FakeModelServer::json(200, ok)},
         {2, 4},
         0,
         {}},
        {"four 502s",
         {FakeModelServer::json(502, "a"), FakeModelServer::json(502, "b"), FakeModelServer::json(502, "c"),
          FakeModelServer::json(502, R"({"error":{"message":"gateway"}})")},
         {2, 4, 8},
         502,
         QStringLiteral("gateway")},
        {"529 is final here", {FakeModelServer::json(529, "busy")}, {}, 529, QStringLiteral("busy")},
        {"Retry-After 10",
         {FakeModelServer::json(429, "", Headers{{"Retry-After", "10"}}), FakeModelServer::json(200, ok)},
         {10},
         0,
         {}},
        {"401 once", {FakeModelServer::json(401, "")}, {}, 401, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeModelServer fresh;
        RecordedSleeps recorded;
        for (const auto& reply : c.replies)
            fresh.enqueue(reply);
        OpenAILLMClient client(QStringLiteral("k"), QStringLiteral("m"), fresh.baseURL(), recorded.function());
        // Status 0 and an empty message stand for a call that returned without error.
        int status = 0;
        QString message;
        try {
            waitOrThrow(client.sendMessage({user(QStringLiteral("x"))}, QString(), std::nullopt, 5));
        } catch (const LLMClientError& error) {
            status = error.status();
            message = error.message();
        }
        EXPECT_EQ(fresh.requests().size(), c.replies.size());
        EXPECT_EQ(*recorded.seconds, c.sleeps);
        EXPECT_EQ(status, c.errorStatus);
        // Cases whose message is default-constructed, and therefore null, leave the message
        // unchecked.
        if (!c.message.isNull()) {
            EXPECT_EQ(message, c.message);
        }
    }
}

TEST_F(OpenAILLMClientTest, StreamAssemblesToolCallsByIndexAndAsksForUsage) {
    // The first chunk uses CRLF separators, and the second has no space after "data:" and is
    // followed by an SSE comment; both must be read.
    server.enqueue(FakeModelServer::sse({
        "data: {\"choices\":[{\"delta\":{\"role\":\"assistant\",\"content\":\"\"}}]}\r\n\r\n",
        "data:{\"choices\":[{\"delta\":{\"content\":\"Hi\"}}]}\n\n: comment\n\n",
        "data: "
        "{\"choices\":[{\"delta\":{\"tool_calls\":[{\"index\":1,\"id\":\"b\",\"function\":{\"name\":\"g\","
        "\"arguments\":\"\"}}]}}]}\n\n",
        "data: "
        "{\"choices\":[{\"delta\":{\"tool_calls\":[{\"index\":0,\"id\":\"a\",\"function\":{\"name\":\"f\","
        "\"arguments\":\"{\\\"x\\\":\"}}]}}]}\n\n",
        "data: garbage\n\n",
        "data: "
        "{\"choices\":[{\"delta\":{\"tool_calls\":[{\"index\":0,\"function\":{\"arguments\":\"1}\"}},{\"index\":5,"
        "\"function\":{\"arguments\":\"lost\"}}]}}]}\n\n",
        "data: {\"choices\":[{\"delta\":{},\"finish_reason\":\"tool_calls\"}]}\n\n",
        "data: {\"choices\":[],\"usage\":{\"prompt_tokens\":9,\"completion_tokens\":4}}\n\n",
        "data:  [DONE] \n\n",
        "data: {\"choices\":[{\"delta\":{\"content\":\"after\"}}]}\n\n",
    }));
    // Start comes first, then an empty text delta and "Hi". Call b starts at index 1 with no delta
    // for its empty arguments, then call a starts at index 0, and the garbage chunk is skipped.
    // Call a's fragments accumulate to {"x":1}, and the fragment for index 5, which never started,
    // yields nothing. The ends come in index order, a then b, and Done takes usage from the chunk
    // after finish_reason. The spaced [DONE] still ends the stream, so "after" is never seen.
    const auto events = drain(makeClient()->streamMessage({user(QStringLiteral("x"))}, QString(), std::nullopt, 5));
    ASSERT_EQ(events.size(), 10u);
    EXPECT_TRUE(events[0].is<LLMStreamEvent::Start>());
    EXPECT_EQ(events[1].get<LLMStreamEvent::TextDelta>()->text, QString());
    EXPECT_EQ(events[2].get<LLMStreamEvent::TextDelta>()->text, QStringLiteral("Hi"));
    EXPECT_EQ(events[3].get<LLMStreamEvent::ToolCallStart>()->contentIndex, 1);
    EXPECT_EQ(events[4].get<LLMStreamEvent::ToolCallStart>()->id, QStringLiteral("a"));
    EXPECT_EQ(events[5].get<LLMStreamEvent::ToolCallDelta>()->accumulatedArguments, QStringLiteral("{\"x\":"));
    EXPECT_EQ(events[6].get<LLMStreamEvent::ToolCallDelta>()->accumulatedArguments, QStringLiteral("{\"x\":1}"));
    EXPECT_EQ(events[7].get<LLMStreamEvent::ToolCallEnd>()->arguments,
              (JSONObject{{QStringLiteral("x"), JSONValue(1)}}));
    EXPECT_EQ(events[8].get<LLMStreamEvent::ToolCallEnd>()->id, QStringLiteral("b"));
    const auto& response = events[9].get<LLMStreamEvent::Done>()->response;
    EXPECT_EQ(response.stopReason, LLMResponse::StopReason::toolUse);
    EXPECT_EQ(response.usage, (LLMUsage{9, 4}));
    // The response holds the text, then calls a and b ordered by index rather than by arrival.
    ASSERT_EQ(response.content.size(), 3u);
    EXPECT_EQ(std::get<LLMToolUseContent>(response.content[1]).id, QStringLiteral("a"));

    const json sent = server.requests().front().json();
    // Streaming requests ask for the usage chunk through stream_options.
    EXPECT_EQ(sent["stream"], true);
    EXPECT_EQ(sent["stream_options"], json::parse(R"({"include_usage":true})"));
}

TEST_F(OpenAILLMClientTest, CutOffStreamEndsWithoutDoneAndErrorStatusGivesOnlyAnError) {
    // A stream that closes with neither finish_reason nor [DONE] yields Start and the text but
    // neither Done nor Error.
    server.enqueue(FakeModelServer::sse({"data: {\"choices\":[{\"delta\":{\"content\":\"par\"}}]}\n\n"}));
    auto events = drain(makeClient()->streamMessage({user(QStringLiteral("x"))}, QString(), std::nullopt, 5));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].get<LLMStreamEvent::TextDelta>()->text, QStringLiteral("par"));

    // A finish_reason is enough for Done even though no [DONE] line follows.
    server.enqueue(FakeModelServer::sse(
        {"data: {\"choices\":[{\"delta\":{\"content\":\"whole\"},\"finish_reason\":\"stop\"}]}\n\n"}));
    events = drain(makeClient()->streamMessage({user(QStringLiteral("x"))}, QString(), std::nullopt, 5));
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2].get<LLMStreamEvent::Done>()->response.textContent(), QStringLiteral("whole"));

    // An error status yields a single Error event and no Start. Its message names the API, the
    // status and the body.
    server.enqueue(FakeModelServer::json(401, "denied"));
    events = drain(makeClient()->streamMessage({user(QStringLiteral("x"))}, QString(), std::nullopt, 5));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].get<LLMStreamEvent::Error>()->message,
              QStringLiteral("OpenAI-compatible API error (HTTP 401): denied"));
}

}  // namespace

namespace {

// Every key of a reply may be missing or null, but a value of another type
// fails the whole reply, also in keys the client does not use.
TEST_F(OpenAILLMClientTest, RepliesWithWrongTypesFailToDecode) {
    struct Case {
        const char* reply;
        bool decodes;
    };
    // Whole-number floats such as 4.0 and 2e1 count as integer token counts, while 1.5 and the
    // largest unsigned 64-bit value are refused. A mismatch in a key the client ignores, such as
    // role or the top-level id, or in a second choice, fails the reply too, and so does a null
    // tool-call id.
    const Case cases[] = {
        {R"({"choices":[{"message":{"content":null,"tool_calls":null},"finish_reason":null}],"usage":null})", true},
        {R"({"choices":[{"message":{"content":"hi"}}],"usage":{"prompt_tokens":4.0,"completion_tokens":2e1}})", true},
        {R"({"choices":[{"message":{"tool_calls":[{"id":5,"type":"function","function":{"name":"f","arguments":"{}"}}]}}]})",
         false},
        {R"({"choices":[{"message":{"tool_calls":[{"id":null,"type":"function","function":{"name":"f","arguments":"{}"}}]}}]})",
         false},
        {R"({"choices":[{"message":{"tool_calls":[{"id":"c","type":"function","function":{"name":"f","arguments":{}}}]}}]})",
         false},
        {R"({"choices":[{"message":{"tool_calls":{"id":"c","type":"function","function":{"name":"f","arguments":"{}"}}}}]})",
         false},
        {R"({"choices":[{"message":"hi"}]})", false},
        {R"({"choices":[{"message":{"content":["hi"]}}]})", false},
        {R"({"choices":[{"message":{"content":"hi","role":7}}]})", false},
        {R"({"choices":[{"message":{"content":"hi"}},{"finish_reason":3}]})", false},
        {R"({"choices":[{"message":{"content":"hi"}},"second"]})", false},
        {R"({"choices":{"0":{"message":{"content":"hi"}}}})", false},
        {R"({"choices":[{"message":{"content":"hi"}}],"usage":"many"})", false},
        {R"({"choices":[{"message":{"content":"hi"}}],"usage":{"prompt_tokens":1.5}})", false},
        {R"({"choices":[{"message":{"content":"hi"}}],"usage":{"prompt_tokens":18446744073709551615}})", false},
        {R"({"choices":[{"message":{"content":"hi"}}],"id":5})", false},
        {R"([{"choices":[]}])", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        server.enqueue(FakeModelServer::json(200, c.reply));
        std::optional<LLMClientError::Kind> failure;
        try {
            waitOrThrow(makeClient()->sendMessage({user(QStringLiteral("x"))}, QString(), std::nullopt, 5));
        } catch (const LLMClientError& error) {
            failure = error.kind();
        }
        // A reply that decodes must not throw at all, and one that does not must fail as a
        // decoding error rather than another kind.
        EXPECT_EQ(failure, c.decodes ? std::nullopt : std::optional(LLMClientError::Kind::decodingError));
    }
}

// A chunk that does not decode whole is skipped whole: the stream reads as
// if it had never been sent.
TEST_F(OpenAILLMClientTest, StreamChunkWithAWrongTypeIsSkippedWhole) {
    // Together these make a text block and one tool call whose arguments are "{}". The first
    // chunk's empty argument string emits no delta.
    const QList<QByteArray> good = {
        R"({"choices":[{"delta":{"content":"a","tool_calls":[{"index":0,"id":"c","function":{"name":"f","arguments":""}}]}}]})",
        R"({"choices":[{"delta":{"tool_calls":[{"index":0,"function":{"arguments":"{}"}}]},"finish_reason":"tool_calls"}],"usage":{"prompt_tokens":3,"completion_tokens":2}})",
    };
    // Each bad chunk also carries valid parts, such as text "x" or a finish_reason, and none of
    // them may show up. The index 4294967296 does not fit in 32 bits.
    const QByteArray bad[] = {
        R"({"choices":[{"delta":{"content":"x","tool_calls":[{"index":"0"}]}}]})",
        R"({"choices":[{"delta":{"content":"x","tool_calls":[{"index":4294967296}]}}]})",
        R"({"choices":[{"delta":{"tool_calls":[{"index":1,"id":"d","function":{"name":"g","arguments":{}}}]}}]})",
        R"({"choices":[{"delta":{"tool_calls":[{"index":0,"id":"d","function":{"name":"g"},"type":1}]}}]})",
        R"({"choices":[{"finish_reason":"length","delta":{"content":5}}]})",
        R"({"choices":[{"finish_reason":"length","delta":"x"}]})",
        R"({"choices":[{"delta":{"content":"x"}},{"delta":{"content":7}}]})",
        R"({"choices":[{"delta":{"content":"x"}}],"usage":{"prompt_tokens":"9"}})",
        R"({"choices":[{"delta":{"content":"x"}}],"usage":[9]})",
        R"({"choices":[{"delta":{"content":"x"},"index":"0"}],"id":5})",
        R"({"choices":{"delta":{"content":"x"}}})",
    };
    // Frames each chunk as an SSE data line, ends with [DONE], and returns the stream as describe
    // lines.
    const auto stream = [&](const QList<QByteArray>& chunks) {
        QList<QByteArray> sent;
        for (const QByteArray& chunk : chunks)
            sent.append("data: " + chunk + "\n\n");
        sent.append("data: [DONE]\n\n");
        server.enqueue(FakeModelServer::sse(sent));
        return describe(drain(makeClient()->streamMessage({user(QStringLiteral("x"))}, QString(), std::nullopt, 5)));
    };
    const QStringList expected = stream(good);
    // "stop 2" is the toolUse stop reason printed as an integer. "call delta 0 {} {}" shows the
    // fragment and the accumulated arguments.
    ASSERT_EQ(expected, (QStringList{"start", "text a", "call start 0 c f", "call delta 0 {} {}", "call end 0 c f {}",
                                     "done [text a, call c f] stop 2, usage 3/2"}));
    for (const QByteArray& chunk : bad) {
        SCOPED_TRACE(chunk.constData());
        // The bad chunk sits between the two good ones, so skipping it must leave the text and
        // tool call 0 exactly as they are without it.
        EXPECT_EQ(stream({good[0], chunk, good[1]}), expected);
    }
}

}  // namespace
