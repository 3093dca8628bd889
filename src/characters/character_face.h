#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// A character as a card shows it: who speaks, in which accent, with which
// face. The face is the image file's bytes as stored.
struct CharacterFace {
    QString name{};
    QString accentHex{};
    std::optional<QByteArray> image{};

    bool operator==(const CharacterFace&) const = default;
};
