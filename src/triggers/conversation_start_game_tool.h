#pragma once

#include "agent/agent_tool.h"

#include <QPointer>

#include <memory>

class AgentPanel;
class Character;
class GameViewModel;
class NotchOverlayViewModel;
class OverlaySettings;

// "start_game" during a conversation: a mini-game with the user against the
// speaker; returns the game's result once it has ended (or was dismissed).
// The panel stays clickable afterwards, for the conversation goes on.
class ConversationStartGameTool : public AgentTool {
public:
    // The collaborators outlive every tool; without a game view model every
    // call reports that games are not available.
    ConversationStartGameTool(NotchOverlayViewModel* viewModel, AgentPanel* panel, OverlaySettings* settings,
                              std::shared_ptr<Character> character, GameViewModel* gameViewModel);

    QCoro::Task<AgentToolResult> execute(JSONObject arguments) override;

private:
    NotchOverlayViewModel* viewModel_;
    AgentPanel* panel_;
    OverlaySettings* settings_;
    std::shared_ptr<Character> character_;
    QPointer<GameViewModel> gameViewModel_;
};
