/*
 * Maps each game to its wire name, and back again by matching against those names. Also gives each
 * game the player name and accent used when its starter names no character.
 */
#include "games/game_type.h"

#include "state/color.h"

QString gameTypeRawValue(GameType type) {
    switch (type) {
        case GameType::ticTacToe:
            return QStringLiteral("tic_tac_toe");
        case GameType::snake:
            return QStringLiteral("snake");
        case GameType::hangman:
            return QStringLiteral("hangman");
    }
    // Reached only for a value outside the enumerators, which gets an empty string.
    return {};
}

std::optional<GameType> gameTypeFromRawValue(const QString& rawValue) {
    // The reverse mapping is derived from gameTypeRawValue, so a new game needs only its name
    // there and its place in allGameTypes.
    for (GameType type : allGameTypes) {
        if (gameTypeRawValue(type) == rawValue)
            return type;
    }
    return std::nullopt;
}

QString defaultPlayerName(GameType type) {
    switch (type) {
        case GameType::ticTacToe:
            return QStringLiteral("Game");
        case GameType::snake:
            return QStringLiteral("Snake");
        case GameType::hangman:
            return QStringLiteral("Hangman");
    }
    return {};
}

QString defaultAccentHex(GameType type) {
    switch (type) {
        case GameType::ticTacToe:
            // Tic-tac-toe uses the app's default accent; the other games have their own.
            return Color::defaultAccentHex;
        case GameType::snake:
            return QStringLiteral("#4ADE80");
        case GameType::hangman:
            return QStringLiteral("#FBBF24");
    }
    return {};
}
