/*
 * Maps each difficulty to its stored text and back. Reading a value walks every case and compares
 * its text, so the two directions cannot drift apart.
 */
#include "state/tic_tac_toe_difficulty.h"

QList<TicTacToeDifficulty> allTicTacToeDifficulties() {
    return {TicTacToeDifficulty::easy, TicTacToeDifficulty::medium, TicTacToeDifficulty::hard};
}

QString ticTacToeDifficultyRawValue(TicTacToeDifficulty difficulty) {
    switch (difficulty) {
        case TicTacToeDifficulty::easy:
            return QStringLiteral("easy");
        case TicTacToeDifficulty::medium:
            return QStringLiteral("medium");
        case TicTacToeDifficulty::hard:
            break;
    }
    // Hard falls out of the switch so that every path returns a value.
    return QStringLiteral("hard");
}

std::optional<TicTacToeDifficulty> ticTacToeDifficultyFromRawValue(const QString& rawValue) {
    for (TicTacToeDifficulty difficulty : allTicTacToeDifficulties()) {
        if (ticTacToeDifficultyRawValue(difficulty) == rawValue)
            return difficulty;
    }
    return std::nullopt;
}
