#pragma once

#include "agent/agent_loop_types.h"
#include "agent/partial_json_parser.h"

#include <QString>

#include <memory>
#include <optional>

class Character;
class NotchOverlayViewModel;
class SendOverlayTool;

// What one think cycle does with the events of its tool-use loop: logs them,
// records the token usage of every model call and, while the model streams
// the arguments of a send_overlay call, opens the card as soon as the face is
// known and types the message into it as it arrives. Main thread only.
class ThinkCycleEvents {
public:
    ThinkCycleEvents(std::shared_ptr<Character> character, QString provider, QString model,
                     NotchOverlayViewModel* viewModel, std::shared_ptr<SendOverlayTool> sendOverlay);

    void handle(const AgentEvent& event);

private:
    void streamed(const LLMStreamEvent& event);
    void toolCallStarted(const LLMStreamEvent::ToolCallStart& start);
    void toolCallDelta(const LLMStreamEvent::ToolCallDelta& delta);

    std::shared_ptr<Character> character_;
    QString provider_;
    QString model_;
    NotchOverlayViewModel* viewModel_;
    std::shared_ptr<SendOverlayTool> sendOverlay_;

    // The call whose arguments are streaming.
    std::optional<QString> streamingToolName_;
    QString streamingCallId_;
    PartialJSONParser parser_;
    qsizetype streamedCharacters_ = 0;
    bool cardShown_ = false;
};
