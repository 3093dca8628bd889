/*
 * Builds game outcomes through one factory per game, then derives each outcome's type and fixed
 * text by visiting the variant. Overloaded merges one lambda per alternative into a single
 * visitor. If an alternative has no lambda, std::visit fails to compile.
 */
#include "games/game_result.h"

namespace {

// Inherits the call operator of each lambda it is given, so overload resolution picks the lambda
// that takes the held alternative.
template <class... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
// Spelled out for compilers that do not yet deduce an aggregate's arguments.
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

QString ticTacToeText(const GameResult::TicTacToe& result) {
    // An absent winner covers both a draw and a game dismissed early, and both read as a draw.
    if (!result.winner)
        return QStringLiteral("Tic-tac-toe ended in a draw.");
    // The user plays x, so an x winner is the user's win; any other winner counts as the agent's.
    if (*result.winner == TicTacToeCell::x)
        return QStringLiteral("User won tic-tac-toe!");
    return QStringLiteral("Agent won tic-tac-toe!");
}

QString hangmanText(const GameResult::Hangman& result) {
    // The mode decides who is named: agentGuesses reads "Agent", any other mode "User".
    const QString who = result.mode == HangmanMode::agentGuesses ? QStringLiteral("Agent") : QStringLiteral("User");
    if (result.won) {
        // For example, a user's win on "CAT" with 5 guesses, 2 of them wrong, reads "Hangman: User
        // guessed 'CAT' in 5 guesses (2 wrong)!".
        return QStringLiteral("Hangman: %1 guessed '%2' in %3 guesses (%4 wrong)!")
            .arg(who, result.word, QString::number(result.guessCount), QString::number(result.wrongGuesses));
    }
    return QStringLiteral("Hangman: %1 failed to guess '%2' after %3 guesses (%4 wrong).")
        .arg(who, result.word, QString::number(result.guessCount), QString::number(result.wrongGuesses));
}

}  // namespace

// The constructor is private, so every result comes from one of the factories below.
GameResult::GameResult(Value value) : value_(std::move(value)) {
}

GameResult GameResult::ticTacToe(std::optional<TicTacToeCell> winner) {
    return GameResult(TicTacToe{winner});
}

GameResult GameResult::snake(int score) {
    return GameResult(Snake{score});
}

GameResult GameResult::hangman(const QString& word, bool won, int guessCount, int wrongGuesses, HangmanMode mode) {
    return GameResult(Hangman{word, won, guessCount, wrongGuesses, mode});
}

GameType GameResult::type() const {
    return std::visit(Overloaded{
                          [](const TicTacToe&) { return GameType::ticTacToe; },
                          [](const Snake&) { return GameType::snake; },
                          [](const Hangman&) { return GameType::hangman; },
                      },
                      value_);
}

QString GameResult::description() const {
    return std::visit(
        Overloaded{
            [](const TicTacToe& result) { return ticTacToeText(result); },
            [](const Snake& result) { return QStringLiteral("Snake game over. Score: %1.").arg(result.score); },
            [](const Hangman& result) { return hangmanText(result); },
        },
        value_);
}
