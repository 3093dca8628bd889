#pragma once

#include "ui/character_editor/character_test_triggers.h"

#include <QWidget>

#include <functional>
#include <memory>

class Character;
class CharacterEditorState;
class CharacterStore;
class ProviderStore;

// The editor of one character: nine titled cards over one shared state.
// A new selection builds a new editor, so every field starts afresh.
class CharacterDetailView : public QWidget {
    Q_OBJECT
public:
    CharacterDetailView(std::shared_ptr<Character> character, CharacterStore* store, ProviderStore* providerStore,
                        std::function<void()> onAgentsChanged, CharacterTestTriggers testTriggers = {},
                        QWidget* parent = nullptr);
    ~CharacterDetailView() override;

    CharacterEditorState& state() const { return *state_; }

private:
    CharacterEditorState* state_;
};
