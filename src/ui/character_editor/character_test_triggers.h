#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class Character;

// What the editor's test buttons ask of the running agents, handed down by
// whoever builds the editor. An empty callback leaves its button without
// effect.
struct CharacterTestTriggers {
    // "Test Now": one think cycle of `character` with `context`.
    std::function<void(const std::shared_ptr<Character>& character, const QString& context)> testCharacterTrigger;
    // "Test Conversation".
    std::function<void(const QList<std::shared_ptr<Character>>& participants, const QString& context, int maxTurns,
                       double pauseBetweenTurns)>
        testConversationTrigger;
};
