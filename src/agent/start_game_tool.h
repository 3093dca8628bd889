#pragma once

#include "agent/agent_tool.h"

#include <QPointer>

#include <memory>

class AgentPanel;
class Character;
class GameViewModel;
class NotchOverlayViewModel;
class OverlaySettings;

// "start_game": one of the mini-games in the notch against the character;
// returns the game's result once it has ended (or was dismissed), with a note
// on how strongly the character played tic-tac-toe.
class StartGameTool : public AgentTool {
public:
    // The collaborators outlive every tool; without a game view model every
    // call reports that games are not available.
    StartGameTool(NotchOverlayViewModel* viewModel, AgentPanel* panel, OverlaySettings* settings,
                  std::shared_ptr<Character> character, GameViewModel* gameViewModel);

    QCoro::Task<AgentToolResult> execute(JSONObject arguments) override;

private:
    NotchOverlayViewModel* viewModel_;
    AgentPanel* panel_;
    OverlaySettings* settings_;
    std::shared_ptr<Character> character_;
    QPointer<GameViewModel> gameViewModel_;
};
