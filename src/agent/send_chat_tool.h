#pragma once

#include "agent/agent_tool.h"

#include <memory>

class AgentPanel;
class Character;
class ImageInjector;
class NotchOverlayViewModel;
class AppSettings;

// "send_chat": a chat card in the character's name, optionally with proposed
// answers; returns the user's answer. Images pasted into the answer go to the
// cycle's image injector for the next model call. An empty answer is a
// dismissal, which ends the run when hard dismiss is on.
class SendChatTool : public AgentTool {
public:
    // The collaborators outlive every tool.
    SendChatTool(NotchOverlayViewModel* viewModel, AgentPanel* panel, AppSettings* settings,
                 std::shared_ptr<Character> character, std::shared_ptr<ImageInjector> imageInjector);

    QCoro::Task<AgentToolResult> execute(JSONObject arguments) override;

private:
    NotchOverlayViewModel* viewModel_;
    AgentPanel* panel_;
    AppSettings* settings_;
    std::shared_ptr<Character> character_;
    std::shared_ptr<ImageInjector> imageInjector_;
};
