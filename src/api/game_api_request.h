#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// The body of POST /game. The game kind is not checked here: the route
// answers an unknown one with its own error.
struct GameAPIRequest {
    QString game{};
    std::optional<QString> hangmanMode{};
    std::optional<QString> hangmanWord{};
    std::optional<QString> accentHex{};
    std::optional<QString> character{};
    std::optional<QString> face{};

    bool operator==(const GameAPIRequest&) const = default;

    // No value for anything but a JSON object with a string "game" and
    // string fields elsewhere.
    static std::optional<GameAPIRequest> decode(const QByteArray& body);
    static std::optional<GameAPIRequest> fromJson(const nlohmann::json& value);
};
