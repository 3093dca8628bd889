#pragma once

#include "games/game_start.h"
#include "llm/json_value.h"

#include <QString>

#include <qcoro/qcorotask.h>

class AgentPanel;
class Character;
class GameViewModel;
class NotchOverlayViewModel;
class OverlaySettings;

// What every game-starting tool shares once it has checked its arguments.

// A game of `type` against the character, with the face named (no image
// when it has no such face) and the hangman word and mode the arguments give.
GameStart characterGameStart(const Character& character, GameType type, const QString& face,
                             const JSONObject& arguments);

struct PlayedGame {
    // GameResult::description of the finished or dismissed game.
    QString result;
    // The game card was hidden here. A game started since keeps its card,
    // so its starter still owns the panel.
    bool cardHidden = false;
};

// Starts the game on a clickable panel (a game on show gets its partial
// result first) and waits without a time limit for its result. The
// collaborators must outlive the game.
QCoro::Task<PlayedGame> playGame(NotchOverlayViewModel* viewModel, AgentPanel* panel, OverlaySettings* settings,
                                 GameViewModel* gameViewModel, GameStart start);
