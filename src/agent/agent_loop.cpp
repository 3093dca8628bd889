/*
 * Runs the tool-use loop. Each turn calls the model, streamed when the client supports it, and the
 * loop stops when a reply holds no tool calls. Otherwise it appends the assistant message, runs
 * the calls in order or in parallel, and appends all their results as one message. It stops early
 * when a tool asks to end the run. Each step goes to the optional event handler: AgentStart, a
 * start and end for each initial message, then per turn TurnStart, stream deltas, messages, tool
 * start and end events and TurnEnd, and AgentEnd last.
 */
#include "agent/agent_loop.h"

#include "core/text.h"
#include "llm/llm_client_error.h"

#include <QLoggingCategory>

#include <algorithm>
#include <vector>

Q_LOGGING_CATEGORY(lcAgentLoop, "com.zuv-notch-ui.AgentLoop")

namespace {

// Holds the call id and tool name with the result, so events and the results message can be built
// after parallel runs finish.
struct ToolCallResult {
    QString toolCallId;
    QString toolName;
    QString content;
    bool isError = false;
    bool terminate = false;
};

// An already finished task, used when no handler is set, so callers can always co_await.
QCoro::Task<> nothingToReport() {
    co_return;
}

// Events are named before they are reported: GCC 12 destroys a temporary
// of a co_await expression twice.
QCoro::Task<> report(const AgentEventHandler& onEvent, const AgentEvent& event) {
    return onEvent ? onEvent(event) : nothingToReport();
}

QCoro::Task<> reportMessage(const AgentEventHandler& onEvent, const LLMMessage& message) {
    const AgentEvent started{AgentEvent::MessageStart{message}};
    co_await report(onEvent, started);
    const AgentEvent ended{AgentEvent::MessageEnd{message}};
    co_await report(onEvent, ended);
}

// The last two events of a run.
QCoro::Task<> reportRunEnd(const AgentEventHandler& onEvent, const LLMResponse& response,
                           const QList<ToolExecutionResult>& results, const QList<LLMMessage>& messages) {
    const AgentEvent turnEnd{AgentEvent::TurnEnd{response, results}};
    co_await report(onEvent, turnEnd);
    const AgentEvent agentEnd{AgentEvent::AgentEnd{messages}};
    co_await report(onEvent, agentEnd);
}

// Returns the first tool with that name, or null for a name the model made up.
std::shared_ptr<AgentTool> findTool(const AgentTools& tools, const QString& name) {
    const auto found = std::find_if(tools.begin(), tools.end(),
                                    [&](const std::shared_ptr<AgentTool>& tool) { return tool->name() == name; });
    return found == tools.end() ? nullptr : *found;
}

QCoro::Task<LLMResponse> streamedCall(LLMClient& client, const QList<LLMMessage>& messages, const QString& prompt,
                                      const LLMTools& tools, int maxTokens, const AgentEventHandler& onEvent,
                                      const CancelToken& token) {
    std::optional<LLMResponse> reply;
    {
        // Leaving this scope drops the stream, which aborts its request.
        const Channel<LLMStreamEvent> stream = client.streamMessage(messages, prompt, tools, maxTokens);
        // The loop keeps reading after Done until the channel ends. An Error event throws as a
        // server error with status 0.
        while (std::optional<LLMStreamEvent> event = co_await stream.next(token)) {
            const AgentEvent delta{AgentEvent::StreamDelta{*event}};
            co_await report(onEvent, delta);
            if (const auto* done = event->get<LLMStreamEvent::Done>())
                reply = done->response;
            else if (const auto* error = event->get<LLMStreamEvent::Error>())
                throw LLMClientError::serverError(client.service(), 0,
                                                  QStringLiteral("Stream error: ") + error->message);
        }
    }
    // Cancellation can end the stream quietly. This check turns it into a thrown error rather than
    // a non-streamed retry.
    token.throwIfCancelled();
    if (reply)
        co_return *reply;
    qCCritical(lcAgentLoop, "Stream ended without .done event — falling back to non-streaming");
    // With no Done event, the whole request is sent again without streaming.
    co_return co_await client.sendMessage(messages, prompt, tools, maxTokens, token);
}

QCoro::Task<LLMResponse> callModel(const AgentLoopConfig& config, const QList<LLMMessage>& messages,
                                   const LLMTools& tools, const AgentEventHandler& onEvent, const CancelToken& token) {
    token.throwIfCancelled();
    // Transforms change only the copy that is sent. The loop's own message list stays
    // untransformed.
    const QList<LLMMessage> sent = config.transformMessages ? config.transformMessages(messages) : messages;
    const QString prompt =
        config.transformSystemPrompt ? config.transformSystemPrompt(config.systemPrompt) : config.systemPrompt;
    LLMClient& client = *config.client;
    if (!client.supportsStreaming())
        co_return co_await client.sendMessage(sent, prompt, tools, config.maxTokens, token);
    co_return co_await streamedCall(client, sent, prompt, tools, config.maxTokens, onEvent, token);
}

// Arguments by value: in a parallel reply the task outlives the loop's
// iteration over the calls.
QCoro::Task<ToolCallResult> runTool(std::shared_ptr<AgentTool> tool, LLMToolCall call) {
    // An unknown tool becomes an error result rather than an exception, so the model sees what
    // went wrong.
    if (!tool)
        co_return ToolCallResult{call.id, call.name, QStringLiteral("Unknown tool '%1'.").arg(call.name), true, false};
    const AgentToolResult result = co_await tool->execute(call.arguments);
    co_return ToolCallResult{call.id, call.name, result.content, result.isError, result.terminate};
}

QCoro::Task<> finishToolCall(const ToolCallResult& result, const AgentEventHandler& onEvent) {
    // Results can hold command output: the system log gets their size only.
    qCInfo(lcAgentLoop, "Tool %s → %ld chars", qPrintable(result.toolName), long(graphemeCount(result.content)));
    const AgentEvent ended{
        AgentEvent::ToolExecutionEnd{result.toolCallId, result.toolName, result.content, result.isError}};
    co_await report(onEvent, ended);
}

QCoro::Task<QList<ToolCallResult>> executeSequential(const QList<LLMToolCall>& calls, const AgentTools& tools,
                                                     const AgentEventHandler& onEvent) {
    QList<ToolCallResult> results;
    bool terminated = false;
    for (const LLMToolCall& call : calls) {
        // Calls after a terminating tool are not run. Each still gets an error result, so every
        // call id has a result.
        if (terminated) {
            results.append({call.id, call.name, QString::fromUtf8(AgentLoop::notExecutedText), true, false});
            continue;
        }
        const AgentEvent started{AgentEvent::ToolExecutionStart{call.id, call.name, call.arguments}};
        co_await report(onEvent, started);
        const std::shared_ptr<AgentTool> tool = findTool(tools, call.name);
        const ToolCallResult result = co_await runTool(tool, call);
        co_await finishToolCall(result, onEvent);
        results.append(result);
        terminated = result.terminate;
    }
    co_return results;
}

// Every call starts before any result is awaited; the results come back in
// call order whatever order the calls finish in.
QCoro::Task<QList<ToolCallResult>> executeParallel(const QList<LLMToolCall>& calls, const AgentTools& tools,
                                                   const AgentEventHandler& onEvent) {
    // All start events are reported before any tool runs.
    for (const LLMToolCall& call : calls) {
        const AgentEvent started{AgentEvent::ToolExecutionStart{call.id, call.name, call.arguments}};
        co_await report(onEvent, started);
    }
    std::vector<QCoro::Task<ToolCallResult>> running;
    running.reserve(calls.size());
    for (const LLMToolCall& call : calls) {
        const std::shared_ptr<AgentTool> tool = findTool(tools, call.name);
        running.push_back(runTool(tool, call));
    }
    QList<ToolCallResult> results;
    // Results are awaited in call order. A terminate flag here does not stop the other calls,
    // which have already started.
    for (QCoro::Task<ToolCallResult>& task : running)
        results.append(co_await std::move(task));
    // End events come only after every call has finished, in call order.
    for (const ToolCallResult& result : results)
        co_await finishToolCall(result, onEvent);
    co_return results;
}

// A reply runs in parallel only when it holds several calls and none of them
// names a sequential tool.
bool runsInParallel(const QList<LLMToolCall>& calls, const AgentTools& tools) {
    // A name with no tool does not block a parallel run. A single call always runs in order. For
    // example, two known parallel tools plus one unknown name run in parallel.
    for (const LLMToolCall& call : calls) {
        const std::shared_ptr<AgentTool> tool = findTool(tools, call.name);
        if (tool && tool->executionMode() == ToolExecutionMode::sequential)
            return false;
    }
    return calls.size() > 1;
}

QCoro::Task<QList<ToolCallResult>> executeToolCalls(const QList<LLMToolCall>& calls, const AgentTools& tools,
                                                    const AgentEventHandler& onEvent) {
    if (runsInParallel(calls, tools))
        co_return co_await executeParallel(calls, tools, onEvent);
    co_return co_await executeSequential(calls, tools, onEvent);
}

LLMMessage toolResultsMessage(const QList<ToolCallResult>& results) {
    QList<LLMToolResult> triples;
    for (const ToolCallResult& result : results)
        triples.append({result.toolCallId, result.content, result.isError});
    return LLMMessage::toolResults(triples);
}

QList<ToolExecutionResult> executionResults(const QList<ToolCallResult>& results) {
    QList<ToolExecutionResult> reported;
    for (const ToolCallResult& result : results)
        reported.append({result.toolCallId, result.toolName, result.content, result.isError});
    return reported;
}

}  // namespace

QCoro::Task<AgentLoopResult> AgentLoop::run(AgentLoopConfig config, QList<LLMMessage> initialMessages,
                                            AgentEventHandler onEvent, CancelToken token) {
    const AgentEvent agentStart{AgentEvent::AgentStart{}};
    co_await report(onEvent, agentStart);
    for (const LLMMessage& message : initialMessages)
        co_await reportMessage(onEvent, message);

    const QList<LLMToolDefinition> definitions = toLLMToolDefinitions(config.tools);
    // With no definitions, a default LLMTools is sent rather than an empty list.
    const LLMTools tools = definitions.isEmpty() ? LLMTools() : LLMTools(definitions);
    QList<LLMMessage> messages = std::move(initialMessages);

    // The model is called at most maxIterations times, 20 for the brain.
    for (int iteration = 1; iteration <= config.maxIterations; ++iteration) {
        const AgentEvent turnStart{AgentEvent::TurnStart{iteration}};
        co_await report(onEvent, turnStart);
        const LLMResponse response = co_await callModel(config, messages, tools, onEvent, token);
        const QList<LLMToolCall> calls = response.toolCalls();
        const std::optional<QString> text = response.textContent();
        if (text)
            qCInfo(lcAgentLoop, "Text content received (%ld chars)", long(graphemeCount(*text)));

        // The final reply is not appended to messages. Its text is returned on its own as
        // finalText.
        if (calls.isEmpty()) {
            qCInfo(lcAgentLoop, "No tool calls — ending loop at iteration %ld", long(iteration));
            const QList<ToolExecutionResult> noResults;
            co_await reportRunEnd(onEvent, response, noResults, messages);
            co_return AgentLoopResult{messages, text, false};
        }

        const LLMMessage assistant{LLMMessage::Role::assistant, response.content};
        messages.append(assistant);
        co_await reportMessage(onEvent, assistant);

        const QList<ToolCallResult> results = co_await executeToolCalls(calls, config.tools, onEvent);
        const LLMMessage resultsMessage = toolResultsMessage(results);
        messages.append(resultsMessage);
        const QList<ToolExecutionResult> reported = executionResults(results);

        // On termination, the results message is already in messages but gets no message events.
        // finalText is absent and terminated is set.
        if (std::any_of(results.begin(), results.end(), [](const ToolCallResult& r) { return r.terminate; })) {
            qCInfo(lcAgentLoop, "Tool requested termination — ending loop");
            co_await reportRunEnd(onEvent, response, reported, messages);
            co_return AgentLoopResult{messages, std::nullopt, true};
        }
        co_await reportMessage(onEvent, resultsMessage);
        const AgentEvent turnEnd{AgentEvent::TurnEnd{response, reported}};
        co_await report(onEvent, turnEnd);
    }
    // The turn limit was reached. The messages end with tool results, and no final text is
    // returned.
    const AgentEvent agentEnd{AgentEvent::AgentEnd{messages}};
    co_await report(onEvent, agentEnd);
    co_return AgentLoopResult{messages, std::nullopt, false};
}
