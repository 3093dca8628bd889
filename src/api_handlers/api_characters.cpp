/*
 * Resolves a request's character name against the store in any letter case and builds the JSON
 * listing for GET /characters. Both walk store_->characters() in its order, so of two characters
 * whose names differ only in case, the first is the speaker.
 */
#include "api_handlers/api_characters.h"

#include "characters/character_store.h"
#include "core/json.h"

#include <QRandomGenerator>

APICharacters::APICharacters(const CharacterStore* store) : store_(store) {
}

std::optional<CharacterFace> APICharacters::speaker(const std::optional<QString>& name,
                                                    const std::optional<QString>& face) const {
    if (!name)
        return std::nullopt;
    const QString wanted = name->toLower();
    for (const std::shared_ptr<Character>& character : store_->characters()) {
        if (character->name().toLower() != wanted)
            continue;
        // A requested face is passed on even if the character has no such face; a character
        // without faces gets withFace with no face.
        if (face || character->faces().empty())
            return character->withFace(face);
        auto it = character->faces().begin();
        // Advances to a random index in [0, size), so repeated requests can show different faces.
        std::advance(it, QRandomGenerator::global()->bounded(int(character->faces().size())));
        return character->withFace(it->first);
    }
    return std::nullopt;
}

QList<nlohmann::json> APICharacters::listing() const {
    QList<nlohmann::json> list;
    for (const std::shared_ptr<Character>& character : store_->characters()) {
        nlohmann::json faces = nlohmann::json::array();
        for (const auto& face : character->faces())
            faces.push_back(face.first);
        list.append(
            nlohmann::json{{"name", character->name()}, {"accent_hex", character->accentHex()}, {"faces", faces}});
    }
    return list;
}
