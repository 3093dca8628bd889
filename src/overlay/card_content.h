#pragma once

#include "characters/character_face.h"

#include <QByteArray>
#include <QString>

#include <optional>

// What a card says and shows, as the app hands it to the overlay: who
// speaks, the text, the image as bytes or a web address, and the colours.
struct CardContent {
    QString name{};
    QString message{};
    // Absent: the accent, else the default name colour.
    std::optional<QString> nameColorHex{};
    // Absent: the default accent.
    std::optional<QString> accentHex{};
    // The image file's bytes; the views decode them off the main thread.
    std::optional<QByteArray> imageData{};
    // Loaded when there are no bytes or they do not decode.
    std::optional<QString> imageURL{};

    bool operator==(const CardContent&) const = default;

    // A card in a character's name: its name, its accent as name colour and
    // accent, and its face (none shows no image).
    static CardContent spokenBy(const CharacterFace& speaker, const QString& message);
};
