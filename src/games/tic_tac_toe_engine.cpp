/*
 * Decides tic-tac-toe results and picks the agent's move on a nine-cell board indexed 0 to 8 row
 * by row. checkResult reports a win from the first complete line, a draw on a full board, or
 * nothing while play continues. bestMove plays a random empty cell at a rate set by difficulty;
 * otherwise it searches every continuation with minimax, using checkResult as the end test.
 */
#include "games/tic_tac_toe_engine.h"

#include <QList>

#include <algorithm>

#include <limits>

namespace TicTacToeEngine {
namespace {

TicTacToeCell opponent(TicTacToeCell mark) {
    return mark == TicTacToeCell::x ? TicTacToeCell::o : TicTacToeCell::x;
}

QList<int> emptyCells(const TicTacToeBoard& board) {
    QList<int> cells;
    for (int index = 0; index < 9; ++index) {
        if (board[index] == TicTacToeCell::empty)
            cells.append(index);
    }
    return cells;
}

// Full search: a win found sooner scores higher, a loss found later scores
// higher, so the agent wins fast and delays a loss it cannot avoid.
int minimax(TicTacToeBoard& board, bool isMaximizing, TicTacToeCell maximizingPlayer, int depth) {
    if (const auto result = checkResult(board)) {
        if (result->isDraw())
            return 0;
        // Example: searchedMove calls with depth 0 after placing the agent's mark, so a win on
        // that move scores 10, a win two plies later scores 8, and a loss on the opponent's reply
        // scores -9.
        return *result->winner == maximizingPlayer ? 10 - depth : depth - 10;
    }
    const TicTacToeCell mark = isMaximizing ? maximizingPlayer : opponent(maximizingPlayer);
    // These extremes are never returned, because a board with no empty cell always has a result
    // and returns above before the loop.
    int best = isMaximizing ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    for (int index = 0; index < 9; ++index) {
        if (board[index] != TicTacToeCell::empty)
            continue;
        board[index] = mark;
        const int score = minimax(board, !isMaximizing, maximizingPlayer, depth + 1);
        board[index] = TicTacToeCell::empty;
        best = isMaximizing ? std::max(best, score) : std::min(best, score);
    }
    return best;
}

int searchedMove(const TicTacToeBoard& board, const QList<int>& empty, TicTacToeCell mark) {
    int bestScore = std::numeric_limits<int>::min();
    int bestIndex = empty.first();
    // Each trial move is made on a copy and undone right after, so the caller's board is never
    // changed.
    TicTacToeBoard scratch = board;
    for (int index : empty) {
        scratch[index] = mark;
        const int score = minimax(scratch, false, mark, 0);
        scratch[index] = TicTacToeCell::empty;
        if (score > bestScore) {
            bestScore = score;
            bestIndex = index;
        }
    }
    return bestIndex;
}

bool playsRandomly(TicTacToeDifficulty difficulty, QRandomGenerator& random) {
    switch (difficulty) {
        case TicTacToeDifficulty::easy:
            // Easy plays randomly on four moves in five, and medium on one move in two.
            return random.bounded(5) != 0;
        case TicTacToeDifficulty::medium:
            return random.bounded(2) == 0;
        case TicTacToeDifficulty::hard:
            return false;
    }
    return false;
}

}  // namespace

std::optional<std::array<int, 3>> winningLine(const TicTacToeBoard& board) {
    for (const auto& line : winningLines) {
        const TicTacToeCell first = board[line[0]];
        if (first != TicTacToeCell::empty && board[line[1]] == first && board[line[2]] == first)
            return line;
    }
    return std::nullopt;
}

std::optional<TicTacToeResult> checkResult(const TicTacToeBoard& board) {
    // The winner is the mark in the first cell of the line that winningLine found.
    if (const auto line = winningLine(board))
        return TicTacToeResult::win(board[(*line)[0]]);
    // No line and at least one empty cell means the game is still in play.
    if (std::find(board.begin(), board.end(), TicTacToeCell::empty) != board.end())
        return std::nullopt;
    return TicTacToeResult::draw();
}

std::optional<int> bestMove(const TicTacToeBoard& board, TicTacToeCell mark, TicTacToeDifficulty difficulty,
                            QRandomGenerator& random) {
    const QList<int> empty = emptyCells(board);
    if (empty.isEmpty())
        return std::nullopt;
    if (playsRandomly(difficulty, random))
        return empty.at(random.bounded(int(empty.size())));
    return searchedMove(board, empty, mark);
}

}  // namespace TicTacToeEngine
