#pragma once

#include "games/tic_tac_toe_state.h"
#include "state/tic_tac_toe_difficulty.h"

#include <QRandomGenerator>

#include <array>
#include <optional>

namespace TicTacToeEngine {

// Scan order decides which line counts when several are complete.
inline constexpr std::array<std::array<int, 3>, 8> winningLines{{
    {0, 1, 2},
    {3, 4, 5},
    {6, 7, 8},  // rows
    {0, 3, 6},
    {1, 4, 7},
    {2, 5, 8},  // columns
    {0, 4, 8},
    {2, 4, 6},  // diagonals
}};

std::optional<TicTacToeResult> checkResult(const TicTacToeBoard& board);
std::optional<std::array<int, 3>> winningLine(const TicTacToeBoard& board);

// Absent when no cell is empty. Easy and medium play a random cell part of the
// time; every other move is the full-search best move, lowest index on ties.
std::optional<int> bestMove(const TicTacToeBoard& board, TicTacToeCell mark, TicTacToeDifficulty difficulty,
                            QRandomGenerator& random = *QRandomGenerator::system());

}  // namespace TicTacToeEngine
