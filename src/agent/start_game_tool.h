#pragma once

#include "agent/character_game_tool.h"

// "start_game": one of the mini-games in the notch against the character;
// returns the game's result once it has ended (or was dismissed), with a note
// on how strongly the character played tic-tac-toe.
class StartGameTool : public CharacterGameTool {
public:
    StartGameTool(NotchOverlayViewModel* viewModel, AgentPanel* panel, AppSettings* settings,
                  std::shared_ptr<Character> character, GameViewModel* gameViewModel);

    QCoro::Task<AgentToolResult> execute(JSONObject arguments) override;

private:
    QString unknownGameError(const QString& game) const override;
};
