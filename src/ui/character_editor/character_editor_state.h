#pragma once

#include "llm/character_llm_config.h"
#include "triggers/character_trigger_config.h"

#include <QObject>

#include <functional>
#include <memory>

class Character;
class CharacterStore;
class ProviderStore;

// What the sections of one character's editor share: the character, the
// stores, the agents' restart and the working copies of "triggers.json" and
// "llm.json". Every write from the editor stores a whole working copy, so a
// section's save carries the pending edits of the others. Made afresh for
// each selected character; main thread only.
class CharacterEditorState : public QObject {
    Q_OBJECT
public:
    CharacterEditorState(std::shared_ptr<Character> character, CharacterStore* store, ProviderStore* providerStore,
                         std::function<void()> onAgentsChanged, QObject* parent = nullptr);

    const std::shared_ptr<Character>& character() const { return character_; }
    CharacterStore* store() const { return store_; }
    ProviderStore* providerStore() const { return providerStore_; }
    void agentsChanged() const;

    CharacterTriggerConfig& triggerConfig() { return triggerConfig_; }
    CharacterLLMConfig& llmConfig() { return llmConfig_; }

    // Writes the whole trigger configuration; observers of the character
    // hear of it on a later turn of the event loop.
    void saveTriggerConfig();
    void saveLLMConfig() const;

    // The character list's switch wrote `enabled` to the file: the working
    // copy takes it over, so a later save from the editor keeps it.
    void adoptEnabled(bool enabled);

signals:
    // `enabled` of the working copy changed (from the list or the editor).
    void enabledChanged(bool enabled);
    // The trigger configuration was written.
    void triggerConfigSaved();

private:
    std::shared_ptr<Character> character_;
    CharacterStore* store_;
    ProviderStore* providerStore_;
    std::function<void()> onAgentsChanged_;
    CharacterTriggerConfig triggerConfig_;
    CharacterLLMConfig llmConfig_;
};
