/*
 * Drives AgentLoop::run against a FakeModelServer loaded with queued model replies, and records
 * the loop's events and the tools' own starts and ends into one shared Trace. This lets each test
 * compare the whole order as one comma-joined string. AgentLoopTest builds an OpenAI client aimed
 * at the server, five ScriptedTools that all write to the same trace, and a config. Its run() adds
 * an event handler that appends describe(event), then blocks on the result. The LoopOrder cases
 * check ordering for sequential, parallel, terminating and iteration-limited replies. The other
 * tests cover result messages, final text, transforms, stream failure and fallback, Anthropic,
 * plain-only clients and cancellation.
 */
#include "agent/agent_loop.h"

#include "core/sleep.h"
#include "llm/anthropic_llm_client.h"
#include "llm/llm_client_error.h"
#include "llm/llm_test_helpers.h"
#include "llm/openai_llm_client.h"
#include "model_replies.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

// Everything that happened, in order: the loop's events and the tools' own
// starts and ends. Runs of stream events read as one "delta".
struct Trace {
    QStringList lines;

    std::string text() const { return lines.join(QStringLiteral(", ")).toStdString(); }

    // Only repeats of "delta" collapse, so a stream's many events read as one line; for example
    // delta, delta, messageStart:assistant is stored as "delta", "messageStart:assistant". Any
    // other line is kept even when it repeats.
    void add(const QString& line) {
        if (line == QLatin1String("delta") && !lines.isEmpty() && lines.last() == line)
            return;
        lines.append(line);
    }
};

QString roleName(const LLMMessage& message) {
    return LLMMessage::roleString(message.role);
}

// The agentEnd number is the result's message count and the turnEnd number is the count of tool
// results in that turn. Every event kind not matched here, stream events included, falls through
// to "delta".
QString describe(const AgentEvent& event) {
    if (event.get<AgentEvent::AgentStart>())
        return QStringLiteral("agentStart");
    if (const auto* e = event.get<AgentEvent::AgentEnd>())
        return QStringLiteral("agentEnd:%1").arg(e->messages.size());
    if (const auto* e = event.get<AgentEvent::TurnStart>())
        return QStringLiteral("turnStart:%1").arg(e->iteration);
    if (const auto* e = event.get<AgentEvent::TurnEnd>())
        return QStringLiteral("turnEnd:%1").arg(e->toolResults.size());
    if (const auto* e = event.get<AgentEvent::MessageStart>())
        return QStringLiteral("messageStart:") + roleName(e->message);
    if (const auto* e = event.get<AgentEvent::MessageEnd>())
        return QStringLiteral("messageEnd:") + roleName(e->message);
    if (const auto* e = event.get<AgentEvent::ToolExecutionStart>())
        return QStringLiteral("toolStart:") + e->toolCallId;
    if (const auto* e = event.get<AgentEvent::ToolExecutionEnd>())
        return QStringLiteral("toolEnd:") + e->toolCallId;
    return QStringLiteral("delta");
}

// A tool that notes when it runs and ends, takes `delay` and may end the run.
class ScriptedTool : public AgentTool {
public:
    // The name doubles as the description. The tool has no parameters, so the model request lists
    // each tool with an empty schema.
    ScriptedTool(QString name, ToolExecutionMode mode, std::shared_ptr<Trace> trace,
                 std::chrono::milliseconds delay = 0ms, bool terminate = false)
        : AgentTool(name, name, LLMToolParameters{}, mode),
          trace_(std::move(trace)),
          delay_(delay),
          terminate_(terminate) {}

    // The run and done lines bracket the delay, so a trace shows whether a tool was awaited alone
    // or overlapped with another. The result is never an error, and it ends the run only when
    // terminate_ is set.
    QCoro::Task<AgentToolResult> execute(JSONObject arguments) override {
        trace_->add(QStringLiteral("run:") + name());
        co_await sleepFor(delay_);
        trace_->add(QStringLiteral("done:") + name());
        co_return AgentToolResult{name() + QStringLiteral(" ran with %1 argument(s)").arg(arguments.size()), false,
                                  terminate_};
    }

private:
    std::shared_ptr<Trace> trace_;
    std::chrono::milliseconds delay_;
    bool terminate_;
};

// Every scripted call carries the single argument {"x":1}, so each tool result reads "<name> ran
// with 1 argument(s)".
ScriptedCall call(const char* id, const char* name) {
    return {QString::fromLatin1(id), QString::fromLatin1(name), QStringLiteral(R"({"x":1})")};
}

LLMMessage user(const QString& text) {
    return {LLMMessage::Role::user, {LLMTextContent{text}}};
}

class AgentLoopTest : public ::testing::Test {
protected:
    std::shared_ptr<LLMClient> openAI() {
        return std::make_shared<OpenAILLMClient>(QStringLiteral("sk-test"), QStringLiteral("model-x"),
                                                 server.baseURL());
    }

    // Holds five tools in a fixed order, which is why the request body must list five tool
    // definitions. sequentialSlow switches "slow" from parallel to sequential.
    AgentTools tools(bool sequentialSlow = false) {
        return {
            std::make_shared<ScriptedTool>(QStringLiteral("seq"), ToolExecutionMode::sequential, trace),
            std::make_shared<ScriptedTool>(QStringLiteral("slow"),
                                           sequentialSlow ? ToolExecutionMode::sequential : ToolExecutionMode::parallel,
                                           trace, 60ms),
            std::make_shared<ScriptedTool>(QStringLiteral("fast"), ToolExecutionMode::parallel, trace),
            std::make_shared<ScriptedTool>(QStringLiteral("stop"), ToolExecutionMode::sequential, trace, 0ms, true),
            std::make_shared<ScriptedTool>(QStringLiteral("pstop"), ToolExecutionMode::parallel, trace, 0ms, true),
        };
    }

    // The handler captures the shared trace by value, so events land in the fixture's trace.
    // waitOrThrow rethrows a failed run, which the error and cancel tests rely on.
    AgentLoopResult run(AgentLoopConfig config, QList<LLMMessage> initial = {user(QStringLiteral("hello"))}) {
        const AgentEventHandler onEvent = [trace = trace](const AgentEvent& event) -> QCoro::Task<> {
            trace->add(describe(event));
            co_return;
        };
        return waitOrThrow(AgentLoop::run(std::move(config), std::move(initial), onEvent));
    }

    AgentLoopConfig config(int maxIterations = 5) {
        // Fills the fields positionally: client, system prompt, iteration limit, tools and 256,
        // with the last two fields left empty.
        return AgentLoopConfig{openAI(), QStringLiteral("system"), maxIterations, tools(), 256, {}, {}};
    }

    // Replies are served in the order they were enqueued, and each test enqueues exactly as many
    // as the runs it makes should request.
    FakeModelServer server;
    std::shared_ptr<Trace> trace = std::make_shared<Trace>();
};

struct OrderCase {
    const char* name;
    QList<ScriptedCall> calls;
    int maxIterations;
    // The tail follows the seven lines every case shares: agent start, the user message, turn 1,
    // the stream and the assistant message.
    QStringList tail;  // the trace after the first turn's assistant message
    bool terminated;
    // This is the number of HTTP requests the server must have received. 1 means the loop stopped
    // before asking the model again.
    int requests;
};

class LoopOrder : public AgentLoopTest, public ::testing::WithParamInterface<OrderCase> {};

// The first reply carries the case's calls and the second ends with plain text. Cases that stop
// after one turn leave the second reply unused.
TEST_P(LoopOrder, EventsAndToolRunsComeInTheLoopsOrder) {
    const OrderCase& c = GetParam();
    server.enqueue(openAIStream({c.calls}));
    server.enqueue(openAIStream({{}, QStringLiteral("All done here")}));
    const AgentLoopResult result = run(config(c.maxIterations));

    const QStringList head{"agentStart", "messageStart:user",      "messageEnd:user",     "turnStart:1",
                           "delta",      "messageStart:assistant", "messageEnd:assistant"};
    EXPECT_EQ(trace->text(), (head + c.tail).join(QStringLiteral(", ")).toStdString());
    EXPECT_EQ(result.terminated, c.terminated);
    EXPECT_EQ(server.requests().size(), c.requests);
    // Final text exists only when the loop reached the second, text-only reply. The
    // iteration-limit case is not terminated, yet it makes one request and so has no final text.
    EXPECT_EQ(result.finalText.has_value(), !c.terminated && c.requests == 2);
    // Whatever ran, every call of the assistant message has its result.
    ASSERT_GE(result.messages.size(), 3);
    // The tool-result message sits at index 2, after the user and assistant messages.
    EXPECT_EQ(result.messages[2].content.size(), c.calls.size());
}

// This is the shared close of a two-turn run. turnEnd:0 marks the text-only second turn.
// agentEnd:3 shows the second reply's text is not added to the messages: user, assistant and tool
// results remain.
const QStringList secondTurn{"messageStart:toolResult",
                             "messageEnd:toolResult",
                             "turnEnd:%1",
                             "turnStart:2",
                             "delta",
                             "turnEnd:0",
                             "agentEnd:3"};

// Fills the first turn's result count into "turnEnd:%1"; for example closeWith(2) yields
// "turnEnd:2".
QStringList closeWith(int results) {
    QStringList lines = secondTurn;
    lines[2] = lines[2].arg(results);
    return lines;
}

// In the parallel cases every toolStart precedes any run line. In the sequential ones each call's
// start, run, done and end finish before the next call starts.
INSTANTIATE_TEST_SUITE_P(
    Replies, LoopOrder,
    ::testing::Values(OrderCase{"one_sequential_call",
                                {call("c1", "seq")},
                                5,
                                QStringList{"toolStart:c1", "run:seq", "done:seq", "toolEnd:c1"} + closeWith(1),
                                false,
                                2},
                      // Both start before either is awaited; results keep call order.
                      OrderCase{"two_parallel_calls",
                                {call("c1", "slow"), call("c2", "fast")},
                                5,
                                QStringList{"toolStart:c1", "toolStart:c2", "run:slow", "run:fast", "done:fast",
                                            "done:slow", "toolEnd:c1", "toolEnd:c2"} +
                                    closeWith(2),
                                false,
                                2},
                      OrderCase{"a_sequential_call_makes_the_reply_sequential",
                                {call("c1", "slow"), call("c2", "seq")},
                                5,
                                QStringList{"toolStart:c1", "run:slow", "done:slow", "toolEnd:c1", "toolStart:c2",
                                            "run:seq", "done:seq", "toolEnd:c2"} +
                                    closeWith(2),
                                false,
                                2},
                      OrderCase{"one_parallel_call_runs_alone",
                                {call("c1", "fast")},
                                5,
                                QStringList{"toolStart:c1", "run:fast", "done:fast", "toolEnd:c1"} + closeWith(1),
                                false,
                                2},
                      OrderCase{"unknown_tools_run_in_parallel",
                                {call("c1", "nope"), call("c2", "gone")},
                                5,
                                QStringList{"toolStart:c1", "toolStart:c2", "toolEnd:c1", "toolEnd:c2"} + closeWith(2),
                                false,
                                2},
                      // The third call never runs, but its result is still stored.
                      OrderCase{"sequential_termination_skips_the_rest",
                                {call("c1", "seq"), call("c2", "stop"), call("c3", "seq")},
                                5,
                                {"toolStart:c1", "run:seq", "done:seq", "toolEnd:c1", "toolStart:c2", "run:stop",
                                 "done:stop", "toolEnd:c2", "turnEnd:3", "agentEnd:3"},
                                true,
                                1},
                      OrderCase{"parallel_termination_runs_every_call",
                                {call("c1", "pstop"), call("c2", "fast")},
                                5,
                                {"toolStart:c1", "toolStart:c2", "run:pstop", "run:fast", "done:pstop", "done:fast",
                                 "toolEnd:c1", "toolEnd:c2", "turnEnd:2", "agentEnd:3"},
                                true,
                                1},
                      OrderCase{"iteration_limit_ends_after_the_tools",
                                {call("c1", "seq")},
                                1,
                                {"toolStart:c1", "run:seq", "done:seq", "toolEnd:c1", "messageStart:toolResult",
                                 "messageEnd:toolResult", "turnEnd:1", "agentEnd:3"},
                                false,
                                1}),
    [](const auto& info) { return std::string(info.param.name); });

// A single reply is enough because "stop" ends the run. Its call follows an unknown tool and
// precedes a call that is skipped.
TEST_F(AgentLoopTest, ResultsFollowTheCallsWithErrorsForUnknownAndSkippedCalls) {
    server.enqueue(openAIStream({{call("c1", "nope"), call("c2", "stop"), call("c3", "seq")}}));
    const AgentLoopResult result = run(config());
    ASSERT_EQ(result.messages.size(), 3);
    EXPECT_EQ(result.messages[1].role, LLMMessage::Role::assistant);
    EXPECT_EQ(result.messages[1].content.size(), 3u) << "the assistant message keeps every call";
    // Results keep call order. Unknown and skipped calls get error results (true), while the stop
    // tool's own result is not an error.
    const LLMMessage expected = LLMMessage::toolResults({
        {QStringLiteral("c1"), QStringLiteral("Unknown tool 'nope'."), true},
        {QStringLiteral("c2"), QStringLiteral("stop ran with 1 argument(s)"), false},
        {QStringLiteral("c3"), QStringLiteral("Not executed: the interaction was ended."), true},
    });
    EXPECT_EQ(result.messages[2], expected);
}

// Text that arrives beside a call does not count as final text. Only the text of the reply that
// ends the loop does.
TEST_F(AgentLoopTest, FinalTextIsTheFirstTextBlockAndNotAppended) {
    server.enqueue(openAIStream({{call("c1", "seq")}, QStringLiteral("Thinking aloud")}));
    server.enqueue(openAIStream({{}, QStringLiteral("Bye now")}));
    const AgentLoopResult result = run(config());
    EXPECT_EQ(result.finalText, QStringLiteral("Bye now"));
    ASSERT_EQ(result.messages.size(), 3);
    EXPECT_EQ(std::get<LLMTextContent>(result.messages[1].content.front()).text, QStringLiteral("Thinking aloud"))
        << "text beside a tool call stays in the assistant message";

    // A reply with no calls and no text ends the loop with no final text.
    server.enqueue(openAIStream({}));
    EXPECT_EQ(run(config()).finalText, std::nullopt) << "a reply with neither text nor calls";
}

TEST_F(AgentLoopTest, WithoutAHandlerTheResultIsTheSame) {
    // Two pairs are queued because the same server serves both the observed and the silent run.
    for (int i = 0; i < 2; ++i) {
        server.enqueue(openAIStream({{call("c1", "seq")}}));
        server.enqueue(openAIStream({{}, QStringLiteral("Done")}));
    }
    const AgentLoopResult observed = run(config());
    const QList<LLMMessage> initial{user(QStringLiteral("hello"))};
    // A default-constructed handler means the loop runs without any event callback.
    const AgentEventHandler none;
    const AgentLoopResult silent = waitOrThrow(AgentLoop::run(config(), initial, none));
    EXPECT_EQ(silent.messages, observed.messages);
    EXPECT_EQ(silent.finalText, observed.finalText);
}

// The message transform is given the stored list before each request. Its additions reach the
// request but never the result.
TEST_F(AgentLoopTest, ToolDefinitionsAndTransformsApplyToEachCallOnly) {
    server.enqueue(openAIStream({{call("c1", "seq")}}));
    server.enqueue(openAIStream({{}, QStringLiteral("Done")}));
    QList<int> seenSizes;
    AgentLoopConfig withTransforms = config();
    withTransforms.transformMessages = [&seenSizes](QList<LLMMessage> messages) {
        seenSizes.append(messages.size());
        messages.append(user(QStringLiteral("added for this call")));
        return messages;
    };
    withTransforms.transformSystemPrompt = [](const QString& prompt) { return prompt + QStringLiteral("!"); };
    const AgentLoopResult result = run(withTransforms);

    // The second request sees 3 messages, the stored user, assistant and tool-result messages, not
    // the 4 it sent the first time plus one. So additions do not accumulate.
    EXPECT_EQ(seenSizes, (QList<int>{1, 3})) << "each call transforms the untransformed list";
    EXPECT_EQ(result.messages.size(), 3);
    for (const FakeModelServer::Request& request : server.requests()) {
        const auto body = request.json();
        // The transformed system prompt goes first in the request's messages.
        EXPECT_EQ(body["messages"][0]["content"], "system!");
        EXPECT_EQ(body["messages"].back()["content"], "added for this call");
        EXPECT_EQ(body["tools"].size(), 5u);
    }

    server.enqueue(openAIStream({{}, QStringLiteral("Done")}));
    AgentLoopConfig noTools = config();
    noTools.tools.clear();
    run(noTools);
    // With an empty tool list the "tools" key is absent from the body, not sent empty.
    EXPECT_FALSE(server.requests().last().json().contains("tools")) << "no tools, no tool list";
}

// A 500 reply to the streaming request surfaces as an LLMClientError that the run rethrows. The
// expected status is 0, not 500, and the message carries the "Stream error: " prefix.
TEST_F(AgentLoopTest, StreamErrorFailsTheRunAfterPassingTheErrorOn) {
    server.enqueue(FakeModelServer::json(500, R"({"error":"boom"})"));
    try {
        run(config());
        FAIL() << "the run should fail";
    } catch (const LLMClientError& error) {
        EXPECT_EQ(error.kind(), LLMClientError::Kind::serverError);
        EXPECT_EQ(error.status(), 0);
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("Stream error: "))) << error.message().toStdString();
    }
    // The trace stops after the stream's event, so a failed run emits neither turnEnd nor
    // agentEnd.
    EXPECT_EQ(trace->lines, (QStringList{"agentStart", "messageStart:user", "messageEnd:user", "turnStart:1", "delta"}))
        << "no turnEnd and no agentEnd for a failed run";
}

// The first reply carries a call plus text. The loop falls back to one non-streaming request, and
// the call from the partial stream never runs (turnEnd:0).
TEST_F(AgentLoopTest, CutStreamFallsBackToOnePlainCallWithTheSameInputs) {
    server.enqueue(openAIStream({{call("c1", "seq")}, QStringLiteral("partial"), 10, 5, 8, true}));
    server.enqueue(openAIWhole({{}, QStringLiteral("From the plain call")}));
    const AgentLoopResult result = run(config());
    EXPECT_EQ(result.finalText, QStringLiteral("From the plain call"));
    ASSERT_EQ(server.requests().size(), 2);
    // The fallback body must equal the streamed body minus the two stream fields, so messages,
    // tools and prompt are sent unchanged.
    auto streamed = server.requests()[0].json();
    streamed.erase("stream");
    streamed.erase("stream_options");
    EXPECT_EQ(server.requests()[1].json(), streamed);
    // agentEnd:1 shows only the user message is stored: neither the partial stream's assistant
    // message nor the plain reply is appended.
    EXPECT_EQ(trace->lines, (QStringList{"agentStart", "messageStart:user", "messageEnd:user", "turnStart:1", "delta",
                                         "turnEnd:0", "agentEnd:1"}))
        << "the streamed events stay; the plain call adds none";
}

// Same loop through the Anthropic client with x-api-key auth: one call, then a text reply, giving
// three stored messages.
TEST_F(AgentLoopTest, AnthropicStreamsOneCallPerReply) {
    const auto client = std::make_shared<AnthropicLLMClient>(std::make_shared<AnthropicClient>(
        server.baseURL(), QStringLiteral("sk-ant"), QStringLiteral("claude-x"), AnthropicClient::AuthStyle::xApiKey));
    server.enqueue(anthropicStream({{call("t1", "seq")}, QStringLiteral("On it")}));
    server.enqueue(anthropicStream({{}, QStringLiteral("Finished")}));
    const AgentLoopResult result = run({client, QStringLiteral("system"), 5, tools(), 256, {}, {}});
    EXPECT_EQ(result.finalText, QStringLiteral("Finished"));
    EXPECT_EQ(result.messages.size(), 3);
    EXPECT_TRUE(trace->lines.contains(QStringLiteral("run:seq")));
}

// A client without streaming gets plain calls only.
class PlainOnlyClient : public OpenAILLMClient {
public:
    using OpenAILLMClient::OpenAILLMClient;
    // Reporting no streaming makes the loop use only plain calls. So no stream events reach the
    // handler and no request has a "stream" key.
    bool supportsStreaming() const override { return false; }
};

TEST_F(AgentLoopTest, ClientWithoutStreamingGetsPlainCalls) {
    server.enqueue(openAIWhole({{call("c1", "seq")}}));
    server.enqueue(openAIWhole({{}, QStringLiteral("Plain")}));
    const auto client = std::make_shared<PlainOnlyClient>(QStringLiteral("sk"), QStringLiteral("m"), server.baseURL());
    const AgentLoopResult result = run({client, QStringLiteral("system"), 5, tools(), 256, {}, {}});
    EXPECT_EQ(result.finalText, QStringLiteral("Plain"));
    EXPECT_FALSE(trace->lines.contains(QStringLiteral("delta")));
    for (const FakeModelServer::Request& request : server.requests())
        EXPECT_FALSE(request.json().contains("stream"));
}

// Cancelling drops the stream under way at once, and a cancelled run makes
// no further call.
TEST_F(AgentLoopTest, CancelDropsTheCallUnderWayAndFailsTheRun) {
    FakeModelServer::Reply slow = openAIStream({{call("c1", "seq")}, QStringLiteral("slowly")});
    // The pause keeps the stream open long enough for the cancel to land while it is in flight.
    slow.pauseMs = 400;
    server.enqueue(slow);
    CancelSource cancel;
    const QList<LLMMessage> initial{user(QStringLiteral("hello"))};
    const AgentEventHandler none;
    QCoro::Task<AgentLoopResult> running = AgentLoop::run(config(), initial, none, cancel.token());
    // Waiting for the request first ensures the cancel hits a call under way rather than a run not
    // yet started.
    ASSERT_TRUE(server.waitForRequests(1));
    cancel.cancel();
    EXPECT_THROW(waitOrThrow(std::move(running)), CancelledError);
    EXPECT_TRUE(waitUntil([&] { return server.abortedStreams() == 1; }, 5000)) << "the stream was dropped";
    EXPECT_FALSE(trace->lines.contains(QStringLiteral("run:seq")));

    // The token is already cancelled, so the second run throws before sending anything; the
    // request count stays at 1.
    EXPECT_THROW(waitOrThrow(AgentLoop::run(config(), initial, none, cancel.token())), CancelledError);
    EXPECT_EQ(server.requests().size(), 1);
}

}  // namespace
