#pragma once

#include "characters/character_face.h"
#include "overlay/card_content.h"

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

    // The name the card speaks under: its own, else its character's. A
    // title alone names no speaker.
    std::optional<QString> speakerName(const std::optional<CharacterFace>& speaker) const;
    // The card the body asks for. What the body leaves absent comes from the
    // character found for it: the name, the accent as name colour and
    // accent, the face. Without a name the title stands in. The image is
    // decoded from strict Base64 here and only here; text that is not
    // Base64 leaves the card without image bytes, even when a face was found.
    CardContent toContent(const std::optional<CharacterFace>& speaker) const;
};
