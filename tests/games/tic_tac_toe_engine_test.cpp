/*
 * Tests TicTacToeEngine on boards written as nine-character strings. checkResult and winningLine
 * are checked against fixed positions, and bestMove against known hard replies. Two exhaustive
 * walks over every game reachable with x moving first check that hard o keeps its best outcome and
 * never loses. A seeded QRandomGenerator makes the random play of medium and easy repeatable, so
 * their share of best moves can be held to fixed bounds. The walks share one board, which each
 * step fills and then clears again.
 */
#include "games/tic_tac_toe_engine.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QString>

namespace {

using Cell = TicTacToeCell;

// A board written as nine characters, row by row: "X", "O" or "." for empty.
TicTacToeBoard board(const char* cells) {
    // Value-initialised; any character other than X or O reads as empty.
    TicTacToeBoard result{};
    for (int index = 0; index < 9; ++index)
        result[index] = cells[index] == 'X' ? Cell::x : cells[index] == 'O' ? Cell::o : Cell::empty;
    return result;
}

TEST(TicTacToeEngine, CheckResultAndWinningLine) {
    struct Case {
        const char* cells;
        std::optional<TicTacToeResult> result;
        std::optional<std::array<int, 3>> line;
    };
    const Case cases[] = {
        {".........", std::nullopt, std::nullopt},
        {"XXX.OO...", TicTacToeResult::win(Cell::x), std::array{0, 1, 2}},
        {"OX.OX.O..", TicTacToeResult::win(Cell::o), std::array{0, 3, 6}},
        {"X.O.XO..X", TicTacToeResult::win(Cell::x), std::array{0, 4, 8}},
        {"XXO.O.O.X", TicTacToeResult::win(Cell::o), std::array{2, 4, 6}},
        {"XOXXOOOXX", TicTacToeResult::draw(), std::nullopt},
        // A full board with a complete line is a win, not a draw.
        {"XOXOXOOXX", TicTacToeResult::win(Cell::x), std::array{0, 4, 8}},
        // With two complete lines the first in scan order counts.
        {"XXXOOXOOX", TicTacToeResult::win(Cell::x), std::array{0, 1, 2}},
    };
    for (const auto& c : cases) {
        // Both functions get the same board, so each case fixes the winner and the cells of its
        // line together; a draw, like an unfinished board, has no line.
        EXPECT_EQ(TicTacToeEngine::checkResult(board(c.cells)), c.result) << c.cells;
        EXPECT_EQ(TicTacToeEngine::winningLine(board(c.cells)), c.line) << c.cells;
    }
}

TEST(TicTacToeEngine, HardMovesForKnownPositions) {
    struct Case {
        const char* name;
        const char* cells;
        Cell mark;
        int move;
    };
    const Case cases[] = {
        {"corner opening 0 takes the centre", "X........", Cell::o, 4},
        {"corner opening 2 takes the centre", "..X......", Cell::o, 4},
        {"corner opening 6 takes the centre", "......X..", Cell::o, 4},
        {"corner opening 8 takes the centre", "........X", Cell::o, 4},
        {"centre opening takes the lowest corner", "....X....", Cell::o, 0},
        {"edge opening takes the lowest equal cell", ".X.......", Cell::o, 0},
        {"completes its own line rather than block", "XX.OO.X..", Cell::o, 5},
        {"blocks the only threat", "XX..O....", Cell::o, 2},
        {"plays for x as well", "OO..X.X..", Cell::x, 2},
        {"empty board for x starts in the corner", ".........", Cell::x, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TicTacToeEngine::bestMove(board(c.cells), c.mark, TicTacToeDifficulty::hard), c.move) << c.name;
}

TEST(TicTacToeEngine, FullAndNearlyFullBoardsAtEveryDifficulty) {
    QRandomGenerator random(7);
    for (TicTacToeDifficulty difficulty : allTicTacToeDifficulties()) {
        // With no empty cell every difficulty returns nullopt; with only cell 8 free, 20 trials
        // per difficulty check that random play cannot leave the board either.
        EXPECT_EQ(TicTacToeEngine::bestMove(board("XOXXOOOXX"), Cell::o, difficulty, random), std::nullopt);
        for (int trial = 0; trial < 20; ++trial)
            EXPECT_EQ(TicTacToeEngine::bestMove(board("XOXXOOOX."), Cell::o, difficulty, random), 8);
    }
}

// Game value for the side to move, by plain negamax: +1 win, 0 draw, -1 loss.
int gameValue(TicTacToeBoard& cells, Cell toMove) {
    if (const auto result = TicTacToeEngine::checkResult(cells))
        return result->isDraw() ? 0 : (*result->winner == toMove ? 1 : -1);
    const Cell other = toMove == Cell::x ? Cell::o : Cell::x;
    int best = -1;
    // The loop stops as soon as a win is found, since +1 cannot be improved on; best starts at -1,
    // the worst outcome.
    for (int index = 0; index < 9 && best < 1; ++index) {
        if (cells[index] != Cell::empty)
            continue;
        cells[index] = toMove;
        best = std::max(best, -gameValue(cells, other));
        // Clearing the cell after the recursive call leaves the caller's board as it was, which
        // the loop relies on when it tries the next cell.
        cells[index] = Cell::empty;
    }
    return best;
}

// Walks every position reachable by any play with x moving first. Wherever o
// is to move, the hard reply must keep the best outcome o can still force.
void checkEveryReachablePosition(TicTacToeBoard& cells, Cell toMove, int& checked) {
    if (TicTacToeEngine::checkResult(cells))
        return;
    const Cell other = toMove == Cell::x ? Cell::o : Cell::x;
    if (toMove == Cell::o) {
        // value is what o can force before moving. After the hard move is placed, negating x's
        // value gives what o can still force, and the two must match.
        const int value = gameValue(cells, Cell::o);
        const auto move = TicTacToeEngine::bestMove(cells, Cell::o, TicTacToeDifficulty::hard);
        ASSERT_TRUE(move.has_value());
        ASSERT_EQ(cells[*move], Cell::empty);
        cells[*move] = Cell::o;
        const int after = -gameValue(cells, Cell::x);
        cells[*move] = Cell::empty;
        ++checked;
        ASSERT_EQ(after, value) << "hard o gives away its outcome at move " << *move;
    }
    for (int index = 0; index < 9; ++index) {
        if (cells[index] != Cell::empty)
            continue;
        cells[index] = toMove;
        checkEveryReachablePosition(cells, other, checked);
        cells[index] = Cell::empty;
        // ASSERT only leaves the function it fails in, so each level checks for a fatal failure
        // and stops the walk instead of recursing on and piling up messages.
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

TEST(TicTacToeEngine, HardKeepsTheBestOutcomeFromEveryReachablePosition) {
    TicTacToeBoard cells{};
    int checked = 0;
    checkEveryReachablePosition(cells, Cell::x, checked);
    EXPECT_GT(checked, 0);
}

// x tries every line of play against hard o: o never loses.
void playEveryGameAgainstHard(TicTacToeBoard& cells, int& games) {
    if (const auto result = TicTacToeEngine::checkResult(cells)) {
        ++games;
        // A finished game passes when o has won or when it is a draw, which has no winner.
        ASSERT_NE(result->winner, Cell::x);
        return;
    }
    for (int index = 0; index < 9; ++index) {
        if (cells[index] != Cell::empty)
            continue;
        // Works on a copy, so nothing needs undoing; when x's move does not end the game, hard o
        // replies on the same copy before the recursion.
        TicTacToeBoard next = cells;
        next[index] = Cell::x;
        if (!TicTacToeEngine::checkResult(next)) {
            const auto reply = TicTacToeEngine::bestMove(next, Cell::o, TicTacToeDifficulty::hard);
            next[*reply] = Cell::o;
        }
        playEveryGameAgainstHard(next, games);
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

TEST(TicTacToeEngine, HardNeverLosesAFullGame) {
    TicTacToeBoard cells{};
    int games = 0;
    playEveryGameAgainstHard(cells, games);
    EXPECT_GT(games, 0);
}

// With one winning cell among four empty ones: hard always takes it, medium
// plays at random half of the time, easy four times out of five.
TEST(TicTacToeEngine, DifficultyDecidesHowOftenTheBestMoveIsPlayed) {
    // Row by row this is O O . / X . X / . . X, leaving cells 2, 4, 6 and 7 empty.
    const TicTacToeBoard position = board("OO.X.X..X");  // o wins at 2
    struct Case {
        TicTacToeDifficulty difficulty;
        double low;
        double high;
    };
    // The bounds sit around the expected shares, 0.625 for medium and 0.4 for easy, wide enough
    // for 500 draws from one fixed seed; hard must play cell 2 every time.
    const Case cases[] = {
        {TicTacToeDifficulty::hard, 1.0, 1.0},
        {TicTacToeDifficulty::medium, 0.53, 0.72},  // expected 1/2 + 1/2 * 1/4
        {TicTacToeDifficulty::easy, 0.30, 0.50},    // expected 1/5 + 4/5 * 1/4
    };
    for (const auto& c : cases) {
        // Reseeded for each case, so every difficulty sees the same sequence of draws.
        QRandomGenerator random(42);
        int best = 0;
        QSet<int> played;
        const int trials = 500;
        for (int trial = 0; trial < trials; ++trial) {
            const int move = *TicTacToeEngine::bestMove(position, Cell::o, c.difficulty, random);
            ASSERT_EQ(position[move], Cell::empty);
            played.insert(move);
            best += move == 2;
        }
        const double share = double(best) / trials;
        EXPECT_GE(share, c.low) << ticTacToeDifficultyRawValue(c.difficulty).toStdString();
        EXPECT_LE(share, c.high) << ticTacToeDifficultyRawValue(c.difficulty).toStdString();
        // Hard always plays cell 2, so only the random difficulties must reach all four empty
        // cells.
        if (c.difficulty != TicTacToeDifficulty::hard) {
            EXPECT_EQ(played.size(), 4) << "random moves reach every empty cell";
        }
    }
}

}  // namespace
