/*
 * Declares the three difficulty levels and their conversions to and from stored raw strings.
 */
#pragma once

#include <QList>
#include <QString>

#include <optional>

enum class TicTacToeDifficulty { easy, medium, hard };

QList<TicTacToeDifficulty> allTicTacToeDifficulties();
QString ticTacToeDifficultyRawValue(TicTacToeDifficulty difficulty);
std::optional<TicTacToeDifficulty> ticTacToeDifficultyFromRawValue(const QString& rawValue);
