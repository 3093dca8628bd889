#include "games/game_type.h"

QString gameTypeRawValue(GameType type)
{
    switch (type) {
    case GameType::ticTacToe:
        return QStringLiteral("tic_tac_toe");
    case GameType::snake:
        return QStringLiteral("snake");
    case GameType::hangman:
        return QStringLiteral("hangman");
    }
    return {};
}

std::optional<GameType> gameTypeFromRawValue(const QString& rawValue)
{
    for (GameType type : {GameType::ticTacToe, GameType::snake, GameType::hangman}) {
        if (gameTypeRawValue(type) == rawValue)
            return type;
    }
    return std::nullopt;
}
