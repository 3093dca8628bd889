/*
 * Checks the text each game result gives its starter, that a result's type follows the factory
 * that built it, the exact raw spellings of game types and hangman modes, and how a hangman state
 * masks and splits its word. Each table test loops over its rows and prints the row's name on
 * failure, so one bad row does not hide the rest.
 */
#include "games/game_result.h"
#include "games/game_type.h"
#include "games/hangman_mode.h"
#include "games/hangman_state.h"

#include "games_test_printers.h"

#include <gtest/gtest.h>

namespace {

// One row of the description table: a label printed on failure, the result to describe, and the
// exact UTF-8 text it must give.
struct DescriptionCase {
    const char* name;
    GameResult result;
    const char* text;
};

// A nullopt winner reads as a draw, x as the user and o as the agent; hangman text keeps "guesses"
// even for one.
TEST(GameResult, DescriptionOfEveryEnding) {
    const DescriptionCase cases[] = {
        {"draw or dismissed", GameResult::ticTacToe(std::nullopt), "Tic-tac-toe ended in a draw."},
        {"user wins", GameResult::ticTacToe(TicTacToeCell::x), "User won tic-tac-toe!"},
        {"agent wins", GameResult::ticTacToe(TicTacToeCell::o), "Agent won tic-tac-toe!"},
        {"snake at once", GameResult::snake(0), "Snake game over. Score: 0."},
        {"snake scored", GameResult::snake(12), "Snake game over. Score: 12."},
        {"user guessed", GameResult::hangman("CAT", true, 4, 1, HangmanMode::userGuesses),
         "Hangman: User guessed 'CAT' in 4 guesses (1 wrong)!"},
        {"one guess stays plural", GameResult::hangman("A", true, 1, 0, HangmanMode::agentGuesses),
         "Hangman: Agent guessed 'A' in 1 guesses (0 wrong)!"},
        {"user failed", GameResult::hangman("CAT", false, 8, 6, HangmanMode::userGuesses),
         "Hangman: User failed to guess 'CAT' after 8 guesses (6 wrong)."},
        {"agent dismissed while waiting", GameResult::hangman("PLACEHOLDER", false, 0, 0, HangmanMode::agentGuesses),
         "Hangman: Agent failed to guess 'PLACEHOLDER' after 0 guesses (0 wrong)."},
        // A word is filled in once, so placeholders inside it stay literal.
        {"word with percent signs", GameResult::hangman("%1%2", true, 2, 0, HangmanMode::userGuesses),
         "Hangman: User guessed '%1%2' in 2 guesses (0 wrong)!"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.result.description(), QString::fromUtf8(c.text)) << c.name;
}

TEST(GameResult, TypeFollowsTheGame) {
    EXPECT_EQ(GameResult::ticTacToe(std::nullopt).type(), GameType::ticTacToe);
    EXPECT_EQ(GameResult::snake(3).type(), GameType::snake);
    EXPECT_EQ(GameResult::hangman("A", true, 1, 0, HangmanMode::userGuesses).type(), GameType::hangman);
}

// Matching is exact: other case, a dropped underscore, empty text or a leading space all give
// nullopt.
TEST(GameType, RawValuesMatchExactly) {
    EXPECT_EQ(gameTypeFromRawValue("tic_tac_toe"), GameType::ticTacToe);
    EXPECT_EQ(gameTypeFromRawValue("snake"), GameType::snake);
    EXPECT_EQ(gameTypeFromRawValue("hangman"), GameType::hangman);
    for (const char* other : {"Tic_Tac_Toe", "TIC_TAC_TOE", "tictactoe", "", " snake"})
        EXPECT_EQ(gameTypeFromRawValue(other), std::nullopt) << other;
    EXPECT_EQ(gameTypeRawValue(GameType::ticTacToe), "tic_tac_toe");
}

// Parsing a mode never fails: any text other than exactly "agent_guesses", even the user spelling,
// empty text, upper case or a prefix, falls back to userGuesses.
TEST(HangmanMode, OnlyAgentGuessesSelectsTheAgent) {
    EXPECT_EQ(hangmanModeRawValue(HangmanMode::userGuesses), "user_guesses");
    EXPECT_EQ(hangmanModeRawValue(HangmanMode::agentGuesses), "agent_guesses");
    EXPECT_EQ(hangmanModeFromArgument("agent_guesses"), HangmanMode::agentGuesses);
    for (const char* other : {"user_guesses", "", "AGENT_GUESSES", "agent"})
        EXPECT_EQ(hangmanModeFromArgument(other), HangmanMode::userGuesses) << other;
}

// Letters are joined by single spaces and an unguessed one shows as an underscore; an empty word
// shows nothing, and a miss such as Z reveals nothing.
TEST(HangmanState, DisplayWordMasksUnguessedLetters) {
    struct Case {
        const char* word;
        QSet<QString> guessed;
        const char* display;
    };
    const Case cases[] = {
        {"", {}, ""},
        {"CAT", {"A"}, "_ A _"},
        {"CAT", {"C", "A", "T"}, "C A T"},
        {"LLAMA", {"L", "Z"}, "L L _ _ _"},
    };
    for (const auto& c : cases) {
        HangmanState state;
        state.word = c.word;
        state.guessedLetters = c.guessed;
        EXPECT_EQ(state.displayWord(), c.display) << c.word;
    }
}

// E with a combining acute accent counts as one letter, both in the letter set and in the display,
// so guessing that pair fills a single slot.
TEST(HangmanState, WordLettersKeepCombinedLettersWhole) {
    HangmanState state;
    state.word = QString::fromUtf8("CAFE\u0301");
    EXPECT_EQ(state.wordLetters(), (QSet<QString>{"C", "A", "F", QString::fromUtf8("E\u0301")}));
    state.guessedLetters = {QString::fromUtf8("E\u0301")};
    EXPECT_EQ(state.displayWord(), QString::fromUtf8("_ _ _ E\u0301"));
}

}  // namespace
