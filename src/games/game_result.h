#pragma once

#include "games/game_type.h"
#include "games/hangman_mode.h"
#include "games/tic_tac_toe_state.h"

#include <QString>

#include <optional>
#include <variant>

// The outcome handed to whoever started a game. Its text form goes back to
// local API clients and to the language model, so the wording is fixed.
class GameResult {
public:
    struct TicTacToe {
        std::optional<TicTacToeCell> winner;  // absent: draw, or dismissed early
        bool operator==(const TicTacToe&) const = default;
    };
    struct Snake {
        int score = 0;
        bool operator==(const Snake&) const = default;
    };
    struct Hangman {
        QString word;
        bool won = false;
        int guessCount = 0;  // distinct letters guessed, right and wrong
        int wrongGuesses = 0;
        HangmanMode mode = HangmanMode::userGuesses;
        bool operator==(const Hangman&) const = default;
    };
    using Value = std::variant<TicTacToe, Snake, Hangman>;

    static GameResult ticTacToe(std::optional<TicTacToeCell> winner);
    static GameResult snake(int score);
    static GameResult hangman(const QString& word, bool won, int guessCount, int wrongGuesses, HangmanMode mode);

    GameType type() const;
    const Value& value() const { return value_; }
    QString description() const;

    bool operator==(const GameResult&) const = default;

private:
    explicit GameResult(Value value);

    Value value_;
};
