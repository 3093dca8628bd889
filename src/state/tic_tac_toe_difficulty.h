#pragma once

#include <QList>
#include <QString>

#include <optional>

// The opponent's strength. It is a setting too, so it lives beside the
// settings store, below the games that read it.
enum class TicTacToeDifficulty { easy, medium, hard };

// Every case in declaration order, for pickers.
QList<TicTacToeDifficulty> allTicTacToeDifficulties();
QString ticTacToeDifficultyRawValue(TicTacToeDifficulty difficulty);
// Exact, case-sensitive match of "easy", "medium" or "hard".
std::optional<TicTacToeDifficulty> ticTacToeDifficultyFromRawValue(const QString& rawValue);
