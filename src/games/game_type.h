#pragma once

#include <QString>

#include <array>
#include <optional>

enum class GameType { ticTacToe, snake, hangman };

// Every game, in the order the API lists them.
inline constexpr std::array allGameTypes = {GameType::ticTacToe, GameType::snake, GameType::hangman};

QString gameTypeRawValue(GameType type);

// Exact, case-sensitive match of the wire names; anything else is no game.
std::optional<GameType> gameTypeFromRawValue(const QString& rawValue);

// Whom a game is played against, and in which accent, when its starter names
// no character.
QString defaultPlayerName(GameType type);
QString defaultAccentHex(GameType type);
