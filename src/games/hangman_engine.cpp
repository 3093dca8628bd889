/*
 * Implements the hangman rules as functions over HangmanState: picking a word from a fixed bank,
 * building a fresh state from a word, applying one guess and choosing the agent's next letter.
 * Each function returns a new value and leaves its input untouched, so the caller decides when to
 * store the result. Letters are compared as upper-case grapheme strings, the same form newGame
 * stores the word in, which is why guess upper-cases its input before doing anything else.
 */
#include "games/hangman_engine.h"

namespace HangmanEngine {

// The list is a function-local static, built once on first use and returned by reference
// afterwards.
const QStringList& wordBank() {
    // The words by theme, several per line.
    // clang-format off
    static const QStringList words{
        // Technology and programming
        QStringLiteral("PIXEL"), QStringLiteral("CACHE"), QStringLiteral("LINUX"), QStringLiteral("MACRO"),
        QStringLiteral("QUERY"), QStringLiteral("ARRAY"), QStringLiteral("DEBUG"), QStringLiteral("STACK"),
        QStringLiteral("BINARY"), QStringLiteral("BUFFER"), QStringLiteral("CURSOR"), QStringLiteral("KERNEL"),
        QStringLiteral("LAPTOP"), QStringLiteral("MODULE"), QStringLiteral("ROUTER"), QStringLiteral("SERVER"),
        QStringLiteral("SCRIPT"), QStringLiteral("SOCKET"), QStringLiteral("SYNTAX"), QStringLiteral("VECTOR"),
        QStringLiteral("WIDGET"), QStringLiteral("THREAD"), QStringLiteral("COMMIT"), QStringLiteral("PACKET"),
        QStringLiteral("PLUGIN"),
        // Nature
        QStringLiteral("AURORA"), QStringLiteral("CANYON"), QStringLiteral("CORAL"), QStringLiteral("DESERT"),
        QStringLiteral("FJORD"), QStringLiteral("FOREST"), QStringLiteral("GALAXY"), QStringLiteral("GLACIER"),
        QStringLiteral("ISLAND"), QStringLiteral("JUNGLE"), QStringLiteral("MEADOW"), QStringLiteral("NEBULA"),
        QStringLiteral("OCEAN"), QStringLiteral("PEBBLE"), QStringLiteral("QUARTZ"), QStringLiteral("SUNSET"),
        QStringLiteral("TUNDRA"), QStringLiteral("VALLEY"), QStringLiteral("VOLCANO"), QStringLiteral("ZENITH"),
        QStringLiteral("BREEZE"), QStringLiteral("THUNDER"), QStringLiteral("ECLIPSE"), QStringLiteral("CRYSTAL"),
        QStringLiteral("COMET"),
        // Animals
        QStringLiteral("BADGER"), QStringLiteral("CONDOR"), QStringLiteral("DOLPHIN"), QStringLiteral("FALCON"),
        QStringLiteral("GOPHER"), QStringLiteral("JAGUAR"), QStringLiteral("KOALA"), QStringLiteral("LEMUR"),
        QStringLiteral("MANTIS"), QStringLiteral("NARWHAL"), QStringLiteral("OSPREY"), QStringLiteral("PARROT"),
        QStringLiteral("RAVEN"), QStringLiteral("SALMON"), QStringLiteral("TOUCAN"), QStringLiteral("TURTLE"),
        QStringLiteral("WALRUS"), QStringLiteral("FERRET"), QStringLiteral("OTTER"), QStringLiteral("BISON"),
        QStringLiteral("COYOTE"), QStringLiteral("HERON"), QStringLiteral("PUFFIN"), QStringLiteral("SQUID"),
        QStringLiteral("IGUANA"),
        // Food
        QStringLiteral("BISCUIT"), QStringLiteral("CHERRY"), QStringLiteral("COBBLER"), QStringLiteral("WAFFLE"),
        QStringLiteral("GINGER"), QStringLiteral("MANGO"), QStringLiteral("NOODLE"), QStringLiteral("PASTRY"),
        QStringLiteral("PEPPER"), QStringLiteral("PRETZEL"), QStringLiteral("QUINOA"), QStringLiteral("SORBET"),
        QStringLiteral("TRUFFLE"), QStringLiteral("TURNIP"), QStringLiteral("ALMOND"), QStringLiteral("MUFFIN"),
        QStringLiteral("PAPAYA"), QStringLiteral("CASHEW"), QStringLiteral("RADISH"), QStringLiteral("THYME"),
        // Miscellaneous
        QStringLiteral("ANCHOR"), QStringLiteral("PUZZLE"), QStringLiteral("COSMIC"), QStringLiteral("FLIGHT"),
        QStringLiteral("GROOVE"), QStringLiteral("KNIGHT"), QStringLiteral("LEGEND"), QStringLiteral("MYSTIC"),
        QStringLiteral("PIRATE"), QStringLiteral("QUANTUM"), QStringLiteral("RIDDLE"), QStringLiteral("SHADOW"),
        QStringLiteral("SPIRIT"), QStringLiteral("VOYAGE"), QStringLiteral("WIZARD"), QStringLiteral("ZEPHYR"),
        QStringLiteral("BLITZ"), QStringLiteral("SPARK"), QStringLiteral("THRONE"), QStringLiteral("VORTEX"),
    };
    // clang-format on
    return words;
}

QString randomWord(QRandomGenerator& random) {
    const QStringList& words = wordBank();
    // bounded(n) returns a value in [0, n), so every index is valid; it needs a positive bound,
    // which the non-empty bank always provides.
    return words.at(random.bounded(int(words.size())));
}

HangmanState newGame(const QString& word, HangmanMode mode) {
    HangmanState state;
    // Upper-cases first and then drops everything that is not a letter, so "hi-fi 2" becomes
    // "HIFI".
    for (const QString& character : userPerceivedCharacters(word.toUpper())) {
        if (isLetterCharacter(character))
            state.word += character;
    }
    state.mode = mode;
    return state;
}

HangmanState guess(const QString& letter, const HangmanState& state) {
    const QString upper = letter.toUpper();
    // A letter already tried returns the same state with no wrong guess counted; "e" after "E"
    // counts as a repeat because both are upper-cased.
    if (state.guessedLetters.contains(upper))
        return state;
    HangmanState next = state;
    next.guessedLetters.insert(upper);
    // The letter set is recomputed from the word on each guess, not stored.
    const QSet<QString> letters = next.wordLetters();
    if (!letters.contains(upper))
        next.wrongGuesses += 1;
    // The game is won once every distinct word letter is guessed; a word with no letters gives an
    // empty set, so its first guess completes the game as won even though that guess also counted
    // as wrong.
    if (next.guessedLetters.contains(letters)) {
        next.isComplete = true;
        next.won = true;
    } else if (next.wrongGuesses >= next.maxWrong) {
        next.isComplete = true;
        next.won = false;
    }
    return next;
}

// Example: word "OTTER" with {"T"} guessed gives positions 1 and 2 as revealed; their untried
// neighbours are "O" and "E", and frequency order picks "E".
QString agentGuess(const HangmanState& state) {
    const QStringList characters = userPerceivedCharacters(state.word);
    QSet<QString> candidates;
    for (qsizetype position = 0; position < characters.size(); ++position) {
        if (!state.guessedLetters.contains(characters.at(position)))
            continue;
        for (qsizetype neighbour : {position - 1, position + 1}) {
            if (neighbour < 0 || neighbour >= characters.size())
                continue;
            const QString& character = characters.at(neighbour);
            if (isLetterCharacter(character) && !state.guessedLetters.contains(character))
                candidates.insert(character);
        }
    }
    // Candidates are ranked by frequency order, so a neighbour outside A to Z, such as "É", is
    // collected but never chosen here.
    for (QChar letter : frequencyOrder) {
        if (candidates.contains(QString(letter)))
            return QString(letter);
    }
    // With no usable neighbour, the first untried letter in frequency order is taken.
    for (QChar letter : frequencyOrder) {
        if (!state.guessedLetters.contains(QString(letter)))
            return QString(letter);
    }
    // Reached only when all 26 letters in the frequency order have been tried; guess then treats
    // "A" as a repeat and returns the state unchanged.
    return QStringLiteral("A");
}

}  // namespace HangmanEngine
