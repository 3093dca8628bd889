#include "games/hangman_engine.h"
#include "games/snake_engine.h"
#include "games/tic_tac_toe_engine.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace {

// The agent's reply searches the whole game tree on the main thread; the
// first reply (eight empty cells) and a move on the empty board are the
// largest searches it can meet.
void hardMoveFromEmptyBoard(benchmark::State& state) {
    const TicTacToeBoard board{};
    for (auto _ : state)
        benchmark::DoNotOptimize(TicTacToeEngine::bestMove(board, TicTacToeCell::o, TicTacToeDifficulty::hard));
}
BENCHMARK(hardMoveFromEmptyBoard)->Unit(benchmark::kMillisecond);

void hardFirstReply(benchmark::State& state) {
    TicTacToeBoard board{};
    board[0] = TicTacToeCell::x;
    for (auto _ : state)
        benchmark::DoNotOptimize(TicTacToeEngine::bestMove(board, TicTacToeCell::o, TicTacToeDifficulty::hard));
}
BENCHMARK(hardFirstReply)->Unit(benchmark::kMillisecond);

// One snake step, with food spawning on a nearly full grid as its worst case.
void snakeStepOnCrowdedGrid(benchmark::State& state) {
    SnakeState snake;
    snake.body.clear();
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            const int column = y % 2 == 0 ? x : 9 - x;
            snake.body.prepend(GridPos{column, y});
        }
    }
    // The head ends at (2, 9); eating at (1, 9) leaves (0, 9) as the only free cell.
    snake.body.removeFirst();
    snake.body.removeFirst();
    snake.food = GridPos{1, 9};
    snake.direction = snake.nextDirection = SnakeDirection::left;
    for (auto _ : state)
        benchmark::DoNotOptimize(SnakeEngine::tick(snake));
}
BENCHMARK(snakeStepOnCrowdedGrid);

void agentHangmanGuess(benchmark::State& state) {
    HangmanState hangman = HangmanEngine::newGame(QStringLiteral("QUANTUM"), HangmanMode::agentGuesses);
    hangman = HangmanEngine::guess(QStringLiteral("U"), hangman);
    for (auto _ : state)
        benchmark::DoNotOptimize(HangmanEngine::agentGuess(hangman));
}
BENCHMARK(agentHangmanGuess);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
