/*
 * Holds the shared state of one character's editor. Both configurations are read from the
 * character's folder once, at construction, and each save writes a whole working copy back.
 */
#include "ui/character_editor/character_editor_state.h"

#include "characters/character.h"

#include <QTimer>

// The configs are loaded through character_ after it was moved in; this works because members
// initialise in declaration order, and character_ is declared first.
CharacterEditorState::CharacterEditorState(std::shared_ptr<Character> character, CharacterStore* store,
                                           ProviderStore* providerStore, std::function<void()> onAgentsChanged,
                                           QObject* parent)
    : QObject(parent),
      character_(std::move(character)),
      store_(store),
      providerStore_(providerStore),
      onAgentsChanged_(std::move(onAgentsChanged)),
      triggerConfig_(CharacterTriggerConfig::load(character_->directoryURL())),
      llmConfig_(CharacterLLMConfig::load(character_->directoryURL())) {
}

void CharacterEditorState::agentsChanged() const {
    if (onAgentsChanged_)
        onAgentsChanged_();
}

void CharacterEditorState::saveTriggerConfig() {
    triggerConfig_.save(character_->directoryURL());
    // The signal goes out on a zero-delay timer parented to the state. Listeners therefore run
    // after the current handler returns, and the signal is not sent if the state is deleted first.
    QTimer::singleShot(0, this, &CharacterEditorState::triggerConfigSaved);
}

void CharacterEditorState::saveLLMConfig() const {
    llmConfig_.save(character_->directoryURL());
}

// An equal value returns early, so enabledChanged is emitted only when the working copy really
// changes.
void CharacterEditorState::adoptEnabled(bool enabled) {
    if (triggerConfig_.enabled == enabled)
        return;
    triggerConfig_.enabled = enabled;
    emit enabledChanged(enabled);
}

#include "moc_character_editor_state.cpp"
