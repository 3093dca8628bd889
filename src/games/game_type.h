#pragma once

#include <QString>

#include <optional>

enum class GameType { ticTacToe, snake, hangman };

QString gameTypeRawValue(GameType type);

// Exact, case-sensitive match of the wire names; anything else is no game.
std::optional<GameType> gameTypeFromRawValue(const QString& rawValue);
