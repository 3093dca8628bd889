/*
 * Shared speaking step of the conversation tools. say() puts the speaker's card in the notch at
 * its seat, opens the panel, appends the line to the shared transcript that the next turn's prompt
 * reads and to the history store, then waits for the card's sequence and a fixed pause. A
 * conversation that is already cancelled shows and records nothing.
 */
#include "triggers/conversation_message_tool.h"

#include "agent/agent_panel.h"
#include "agent/overlay_sequence_wait.h"
#include "characters/character.h"
#include "characters/history_store.h"
#include "core/sleep.h"
#include "overlay/notch_overlay_view_model.h"
#include "state/app_settings.h"
#include "triggers/transcript_ref.h"

double ConversationMessageTool::imagePosition(int participantIndex, int participantCount) {
    if (participantCount < 2)
        return 0.5;
    // Seats are spaced by the count plus one, so no face sits at an edge: three speakers at
    // indices 0, 1 and 2 stand at 0.25, 0.5 and 0.75.
    return double(participantIndex + 1) / double(participantCount + 1);
}

ConversationMessageTool::ConversationMessageTool(QString name, QString description, LLMToolParameters parameters,
                                                 ConversationSpeaker speaker)
    : AgentTool(std::move(name), std::move(description), std::move(parameters), ToolExecutionMode::sequential),
      speaker_(std::move(speaker)) {
}

AgentToolResult ConversationMessageTool::dismissed() {
    return AgentToolResult{QStringLiteral("The user dismissed the conversation."), false, true};
}

QCoro::Task<bool> ConversationMessageTool::say(QString message, std::optional<QString> face) {
    // The cancel is checked only here. A dismissal during the waits below still returns true,
    // because the card has already been shown and recorded.
    if (speaker_.cancel.isCancelled())
        co_return false;
    const Character& character = *speaker_.character;
    const OneWayCardRequest request{CardContent::spokenBy(character.withFace(face), message)};
    speaker_.viewModel->apply(request, speaker_.settings->appearanceDuration(),
                              imagePosition(speaker_.participantIndex, speaker_.participantCount));
    speaker_.panel->showPanel();
    speaker_.transcript->append({character.name(), message, face});
    HistoryStore::shared()->recordCharacterMessage(character.name(), character.accentHex(), message, face);
    co_await waitForOverlaySequence(speaker_.viewModel);
    co_await sleepFor(pauseAfterCard, speaker_.cancel);
    co_return true;
}
