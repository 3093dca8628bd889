/*
 * Tests HangmanEngine's pure functions: newGame cleans a word into a fresh state, guess folds one
 * letter into a state and returns the new one, and agentGuess picks the next letter from what is
 * revealed. States are plain values, so guessAll threads one through a list of letters and each
 * case starts from its own newGame. The word bank is checked for size, order and theme boundaries,
 * and randomWord for drawing only from it.
 */
#include "games/hangman_engine.h"

#include "games_test_printers.h"

#include <gtest/gtest.h>

namespace {

// Takes the state by value and returns the last one, leaving the caller's copy as it was.
HangmanState guessAll(HangmanState state, const QStringList& letters) {
    for (const QString& letter : letters)
        state = HangmanEngine::guess(letter, state);
    return state;
}

TEST(HangmanEngine, NewGameKeepsOnlyUpperCaseLetters) {
    struct Case {
        const char* word;
        const char* kept;
    };
    // Letters are upper-cased with full case mapping, so ß becomes SS and È is kept; digits,
    // spaces and punctuation are dropped, so "123" leaves an empty word.
    const Case cases[] = {
        {"cat", "CAT"},     {"Hello World!", "HELLOWORLD"}, {"123", ""},
        {"  r2-d2 ", "RD"}, {"straße", "STRASSE"},          {"Crème", "CRÈME"},
    };
    for (const auto& c : cases) {
        const HangmanState state = HangmanEngine::newGame(QString::fromUtf8(c.word), HangmanMode::agentGuesses);
        EXPECT_EQ(state.word, QString::fromUtf8(c.kept)) << c.word;
        EXPECT_EQ(state.mode, HangmanMode::agentGuesses);
        EXPECT_EQ(state.maxWrong, 6);
        EXPECT_TRUE(state.guessedLetters.isEmpty());
        EXPECT_FALSE(state.isComplete || state.won || state.agentThinking);
    }
}

TEST(HangmanEngine, GuessesToTheEnd) {
    struct Case {
        const char* name;
        const char* word;
        QStringList letters;
        int wrong;
        bool complete;
        bool won;
    };
    // A repeated guess in either case is not counted again, the sixth miss ends the game as a
    // loss, and a word with no letters is won on its first guess, even a miss.
    const Case cases[] = {
        {"hits and a miss win", "CAT", {"C", "E", "A", "T"}, 1, true, true},
        {"lower case counts as upper", "CAT", {"c", "a"}, 0, false, false},
        {"a repeated letter costs nothing", "CAT", {"a", "A", "Z", "z"}, 1, false, false},
        {"sixth miss loses", "CAT", {"C", "A", "B", "D", "E", "F", "G", "H"}, 6, true, false},
        {"five misses then all letters win", "CAT", {"B", "D", "E", "F", "G", "C", "A", "T"}, 5, true, true},
        {"a word without letters is won at once", "123", {"Q"}, 1, true, true},
    };
    for (const auto& c : cases) {
        const HangmanState state = guessAll(HangmanEngine::newGame(c.word, HangmanMode::userGuesses), c.letters);
        EXPECT_EQ(state.wrongGuesses, c.wrong) << c.name;
        EXPECT_EQ(state.isComplete, c.complete) << c.name;
        EXPECT_EQ(state.won, c.won) << c.name;
    }
    const HangmanState lost =
        guessAll(HangmanEngine::newGame("CAT", HangmanMode::userGuesses), {"C", "A", "B", "D", "E", "F", "G", "H"});
    // All eight letters are recorded: two hits and six misses, the last miss ending the game.
    EXPECT_EQ(lost.guessedLetters.size(), 8);
}

TEST(HangmanEngine, AgentPrefersUntriedNeighboursOfRevealedLetters) {
    struct Case {
        const char* name;
        const char* word;
        QStringList guessed;
        const char* expected;
    };
    const Case cases[] = {
        {"nothing revealed: frequency order", "CANYON", {}, "E"},
        {"frequency order skips guessed letters", "CANYON", {"E", "T"}, "A"},
        {"neighbours of both N: A, Y, O", "CANYON", {"N"}, "A"},
        {"neighbour beats a more frequent letter", "QUIZ", {"U"}, "I"},
        {"neighbours outside A-Z are never chosen", "ÉTÉ", {"T"}, "E"},
        {"all letters tried: A", "ZZ", QString("ABCDEFGHIJKLMNOPQRSTUVWXYZ").split("", Qt::SkipEmptyParts), "A"},
    };
    for (const auto& c : cases) {
        HangmanState state = HangmanEngine::newGame(QString::fromUtf8(c.word), HangmanMode::agentGuesses);
        state.guessedLetters = QSet<QString>(c.guessed.begin(), c.guessed.end());
        EXPECT_EQ(HangmanEngine::agentGuess(state), c.expected) << c.name;
    }
}

// Every bank word must be solved within 26 agent guesses, one per letter of A to Z.
TEST(HangmanEngine, AgentAloneAlwaysFindsTheBankWords) {
    for (const QString& word : HangmanEngine::wordBank()) {
        HangmanState state = HangmanEngine::newGame(word, HangmanMode::agentGuesses);
        for (int turn = 0; turn < 26 && !state.isComplete; ++turn)
            state = HangmanEngine::guess(HangmanEngine::agentGuess(state), state);
        EXPECT_TRUE(state.isComplete) << word.toStdString();
    }
}

TEST(HangmanEngine, WordBankHoldsFiveThemedRunsOfShortCapitalWords) {
    const QStringList& words = HangmanEngine::wordBank();
    EXPECT_EQ(words.size(), 115);
    EXPECT_EQ(QSet<QString>(words.begin(), words.end()).size(), words.size()) << "no duplicates";
    for (const QString& word : words) {
        EXPECT_GE(word.size(), 5) << word.toStdString();
        EXPECT_LE(word.size(), 7) << word.toStdString();
        // newGame leaving each word unchanged shows every bank word is already upper-case letters
        // only.
        EXPECT_EQ(HangmanEngine::newGame(word, HangmanMode::userGuesses).word, word) << word.toStdString();
    }
    const QStringList technology = words.mid(0, 25);
    EXPECT_EQ(std::count_if(technology.begin(), technology.end(), [](const QString& w) { return w.size() == 5; }), 8);
    EXPECT_EQ(std::count_if(technology.begin(), technology.end(), [](const QString& w) { return w.size() == 6; }), 17);
    EXPECT_EQ(words.at(25), "AURORA");
    EXPECT_EQ(words.at(50), "BADGER");
    EXPECT_EQ(words.at(75), "BISCUIT");
    EXPECT_EQ(words.at(95), "ANCHOR");
    EXPECT_EQ(words.last(), "VORTEX");

    // A fixed seed makes the twenty draws the same on every run.
    QRandomGenerator random(5);
    for (int draw = 0; draw < 20; ++draw)
        EXPECT_TRUE(words.contains(HangmanEngine::randomWord(random)));
}

}  // namespace
