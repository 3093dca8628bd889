#pragma once

#include <QString>

#include <optional>

class RequestBodyDecoder;

// What every card request carries: who speaks, what, with which picture and
// colours, and the character whose name, accent and faces can fill the rest.
struct CardFields {
    std::optional<QString> title{};
    std::optional<QString> name{};
    std::optional<QString> nameColor{};
    QString message{};
    std::optional<QString> imageURL{};
    std::optional<QString> imageBase64{};
    std::optional<QString> accentHex{};
    std::optional<QString> character{};
    std::optional<QString> face{};

    bool operator==(const CardFields&) const = default;

    // A missing or non-string "message", or another field of the wrong type,
    // marks the decoder as failed.
    static CardFields decode(RequestBodyDecoder& decoder);
};
