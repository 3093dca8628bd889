#pragma once

#include "characters/character_face.h"

#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

class CharacterStore;

// The characters as the local API knows them: named in any letter case by a
// request that wants one to speak, and listed for GET /characters.
class APICharacters {
public:
    explicit APICharacters(const CharacterStore* store);

    // The named character with the face asked for, else with one of its
    // faces at random; none when no character has that name.
    std::optional<CharacterFace> speaker(const std::optional<QString>& name, const std::optional<QString>& face) const;
    // Each character's name, accent and face names.
    QList<nlohmann::json> listing() const;

private:
    const CharacterStore* store_;
};
