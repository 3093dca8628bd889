#pragma once

#include <array>
#include <optional>

// The user always plays x and moves first; the agent plays o.
enum class TicTacToeCell { empty, x, o };

// Row-major: index = row * 3 + column, 0 top left, 8 bottom right.
using TicTacToeBoard = std::array<TicTacToeCell, 9>;

struct TicTacToeResult {
    static TicTacToeResult win(TicTacToeCell mark) { return {mark}; }
    static TicTacToeResult draw() { return {}; }

    bool isDraw() const { return !winner.has_value(); }
    bool operator==(const TicTacToeResult&) const = default;

    std::optional<TicTacToeCell> winner;
};

struct TicTacToeState {
    TicTacToeBoard board{};
    TicTacToeCell currentPlayer = TicTacToeCell::x;
    std::optional<TicTacToeResult> result;
    bool agentThinking = false;
    std::optional<std::array<int, 3>> winningLine;

    bool operator==(const TicTacToeState&) const = default;
};
