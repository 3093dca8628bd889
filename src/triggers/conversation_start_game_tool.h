#pragma once

#include "agent/character_game_tool.h"

// "start_game" during a conversation: a mini-game with the user against the
// speaker; returns the game's result once it has ended (or was dismissed).
// The panel stays clickable afterwards, for the conversation goes on.
class ConversationStartGameTool : public CharacterGameTool {
public:
    ConversationStartGameTool(NotchOverlayViewModel* viewModel, AgentPanel* panel, AppSettings* settings,
                              std::shared_ptr<Character> character, GameViewModel* gameViewModel);

    QCoro::Task<AgentToolResult> execute(JSONObject arguments) override;

private:
    QString unknownGameError(const QString& game) const override;
};
