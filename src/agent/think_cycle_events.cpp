/*
 * Routes each event of a think cycle's tool-use loop. A turn end records token usage for the
 * character, provider and model. Tool executions are logged and tell the send_overlay tool which
 * call is running. Stream deltas go through streamed(). While a send_overlay call's arguments
 * stream in, a partial JSON parser pulls out the face and any new message text: the first face
 * opens the card early, and later text is appended to the streaming message. The streaming fields
 * reset at each tool call start and end, so events must arrive in stream order.
 */
#include "agent/think_cycle_events.h"

#include "agent/agent_brain.h"
#include "agent/brain_log.h"
#include "agent/send_overlay_tool.h"
#include "characters/character.h"
#include "core/text.h"
#include "llm/usage_tracker.h"
#include "overlay/notch_overlay_view_model.h"

#include <QLoggingCategory>

namespace {

const QString sendOverlayName = QStringLiteral("send_overlay");
const QString sendChatName = QStringLiteral("send_chat");
// Only this many graphemes of a tool result reach the brain log.
constexpr qsizetype loggedResultLength = 120;
// A progress line is logged each time the streamed count crosses a multiple of this.
constexpr qsizetype progressStep = 50;

}  // namespace

ThinkCycleEvents::ThinkCycleEvents(std::shared_ptr<Character> character, QString provider, QString model,
                                   NotchOverlayViewModel* viewModel, std::shared_ptr<SendOverlayTool> sendOverlay)
    : character_(std::move(character)),
      provider_(std::move(provider)),
      model_(std::move(model)),
      viewModel_(viewModel),
      sendOverlay_(std::move(sendOverlay)) {
}

void ThinkCycleEvents::handle(const AgentEvent& event) {
    if (const auto* turn = event.get<AgentEvent::TurnStart>()) {
        qCDebug(lcAgentBrain, "Tool-use loop iteration %ld", long(turn->iteration));
    } else if (const auto* end = event.get<AgentEvent::TurnEnd>()) {
        UsageTracker::shared()->record(character_->name(), provider_, model_, end->response.usage.inputTokens,
                                       end->response.usage.outputTokens);
    } else if (const auto* start = event.get<AgentEvent::ToolExecutionStart>()) {
        brainLog(LogEntry::Level::debug, QStringLiteral("🔧 Tool call: ") + start->toolName);
        // Only send_overlay is marked as executing; the mark is cleared at every tool execution
        // end, whichever tool ended.
        if (start->toolName == sendOverlayName)
            sendOverlay_->setExecutingCall(start->toolCallId);
    } else if (const auto* done = event.get<AgentEvent::ToolExecutionEnd>()) {
        // Results can hold command output: the system log gets their size only.
        qCInfo(lcAgentBrain, "Tool %s result: %ld chars", qPrintable(done->toolName),
               long(graphemeCount(done->result)));
        brainLog(LogEntry::Level::debug, QStringLiteral("↩ ") + done->toolName + QStringLiteral(" → ") +
                                             leftGraphemes(done->result, loggedResultLength));
        sendOverlay_->setExecutingCall(std::nullopt);
    } else if (const auto* delta = event.get<AgentEvent::StreamDelta>()) {
        streamed(delta->event);
    }
}

void ThinkCycleEvents::streamed(const LLMStreamEvent& event) {
    const QString& name = character_->name();
    if (event.is<LLMStreamEvent::Start>()) {
        brainLog(LogEntry::Level::info, QStringLiteral("📡 Streaming started for ") + name);
    } else if (const auto* start = event.get<LLMStreamEvent::ToolCallStart>()) {
        toolCallStarted(*start);
    } else if (const auto* delta = event.get<LLMStreamEvent::ToolCallDelta>()) {
        toolCallDelta(*delta);
    } else if (event.is<LLMStreamEvent::ToolCallEnd>()) {
        // Ending the call drops the name, so any later deltas are ignored until the next call
        // starts.
        streamingToolName_.reset();
        parser_.reset();
    } else if (event.is<LLMStreamEvent::Done>()) {
        brainLog(LogEntry::Level::info, QStringLiteral("📡 Streaming complete for %1 (cardPreShown=%2)")
                                            .arg(name, cardShown_ ? QStringLiteral("true") : QStringLiteral("false")));
    } else if (const auto* error = event.get<LLMStreamEvent::Error>()) {
        brainLog(LogEntry::Level::warning, QStringLiteral("📡 Stream error: ") + error->message);
    }
}

void ThinkCycleEvents::toolCallStarted(const LLMStreamEvent::ToolCallStart& start) {
    brainLog(LogEntry::Level::debug, QStringLiteral("📡 Stream: toolCallStart → ") + start.name);
    streamingToolName_ = start.name;
    streamingCallId_ = start.id;
    parser_.reset();
    // Each call starts with a fresh parser and count, so leftovers from the previous call's
    // arguments never mix in.
    streamedCharacters_ = 0;
    // Only the two card-showing tools reset the card flag and clear any leftover streaming text;
    // other tools leave both as they were.
    if (start.name != sendOverlayName && start.name != sendChatName)
        return;
    cardShown_ = false;
    viewModel_->notification()->setStreamingOverlayMessage(std::nullopt);
}

void ThinkCycleEvents::toolCallDelta(const LLMStreamEvent::ToolCallDelta& delta) {
    if (streamingToolName_ != sendOverlayName)
        return;
    const PartialJSONParser::ParseResult parsed = parser_.feed(delta.argumentsDelta);
    // Counted delta by delta, so a long argument text costs linear time.
    const qsizetype deltaCharacters = graphemeCount(delta.argumentsDelta);
    streamedCharacters_ += deltaCharacters;
    // Example: with a step of 50, a total going from 45 to 58 gives 58 % 50 = 8, less than the
    // delta of 13, so a line is logged; going from 58 to 70 gives 20, not less than 12, so nothing
    // is logged.
    if (streamedCharacters_ % progressStep < deltaCharacters)
        brainLog(LogEntry::Level::debug,
                 QStringLiteral("📡 Stream: %1 chars accumulated, face=%2")
                     .arg(QString::number(streamedCharacters_), parsed.face.value_or(QStringLiteral("nil"))));

    // The first delta that yields a face shows the card with whatever message text is known so
    // far, and that delta's text is not appended a second time.
    if (parsed.face && !cardShown_) {
        cardShown_ = true;
        sendOverlay_->showEarly(streamingCallId_, *parsed.face, parsed.message.value_or(QString()));
        qCInfo(lcAgentBrain, "Streaming: pre-showed card with face '%s' for %s", qPrintable(*parsed.face),
               qPrintable(character_->name()));
        brainLog(LogEntry::Level::info,
                 QStringLiteral("⚡ Streaming: face '%1' detected → card shown early").arg(*parsed.face));
        return;
    }
    // Text streams only into the card this call opened, never into a card
    // that has replaced it.
    if (cardShown_ && parsed.newText && sendOverlay_->isEarlyCardOnShow())
        viewModel_->notification()->setStreamingOverlayMessage(
            viewModel_->notification()->streamingOverlayMessage().value_or(QString()) + *parsed.newText);
}
