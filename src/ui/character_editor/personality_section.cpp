#include "ui/character_editor/personality_section.h"

#include "ui/character_editor/character_editor_state.h"

PersonalitySection::PersonalitySection(CharacterEditorState& state, QWidget* parent) : QWidget(parent), state_(state) {
}
