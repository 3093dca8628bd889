#pragma once

#include "games/game_type.h"
#include "games/hangman_mode.h"

#include <QByteArray>
#include <QString>

// Everything a starter chooses about a game: whom it is played against and,
// for hangman, the word and who guesses it.
struct GameStart {
    GameType type = GameType::ticTacToe;
    QString characterName{};
    QString accentHex{};
    QByteArray faceData{};
    // Empty: the user plays a word of the bank, or the agent asks for one.
    QString hangmanWord{};
    HangmanMode hangmanMode = HangmanMode::userGuesses;
};
