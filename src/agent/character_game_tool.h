#pragma once

#include "agent/agent_tool.h"
#include "games/game_start.h"

#include <QPointer>
#include <QString>

#include <memory>
#include <variant>

class AgentPanel;
class Character;
class GameViewModel;
class NotchOverlayViewModel;
class AppSettings;

// What every "start_game" tool shares: the schema, the checks of the
// arguments and the game played against the tool's character on a clickable
// panel. Each tool words its texts and decides what follows the game.
class CharacterGameTool : public AgentTool {
protected:
    // What the model is told about the tool and three of its parameters.
    struct Texts {
        const char* description;
        const char* face;
        const char* hangmanMode;
        const char* hangmanWord;
    };

    struct PlayedGame {
        // GameResult::description of the finished or dismissed game.
        QString result;
        // The game card was hidden here. A game started since keeps its
        // card, so its starter still owns the panel.
        bool cardHidden = false;
    };

    // The collaborators outlive every tool; without a game view model every
    // call reports that games are not available.
    CharacterGameTool(const Texts& texts, NotchOverlayViewModel* viewModel, AgentPanel* panel, AppSettings* settings,
                      std::shared_ptr<Character> character, GameViewModel* gameViewModel);

    // The game the arguments ask for, or the error result to return.
    std::variant<GameStart, AgentToolResult> gameStart(const JSONObject& arguments) const;
    // Starts the game (a game on show gets its partial result first) and
    // waits without a time limit for its result.
    QCoro::Task<PlayedGame> play(GameStart start);

    AgentPanel* panel() const { return panel_; }
    AppSettings* settings() const { return settings_; }

private:
    virtual QString unknownGameError(const QString& game) const = 0;

    NotchOverlayViewModel* viewModel_;
    AgentPanel* panel_;
    AppSettings* settings_;
    std::shared_ptr<Character> character_;
    QPointer<GameViewModel> gameViewModel_;
};
