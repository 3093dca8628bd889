#pragma once

#include <QString>
#include <QUuid>

#include <optional>

// A character's choice of provider and model and its default faces, kept in
// "llm.json" in the character's folder.
struct CharacterLLMConfig {
    std::optional<QUuid> providerID;
    std::optional<QString> modelID;
    std::optional<QString> defaultFace;
    std::optional<QString> defaultCodingFace;

    bool operator==(const CharacterLLMConfig&) const = default;

    // Never fails: a missing or unreadable file gives the empty configuration.
    static CharacterLLMConfig load(const QString& characterFolder);
    void save(const QString& characterFolder) const;
};
