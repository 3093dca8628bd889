#include "ui/character_editor/test_character_section.h"

#include "ui/character_editor/character_editor_state.h"

TestCharacterSection::TestCharacterSection(CharacterEditorState& state, QWidget* parent)
    : QWidget(parent), state_(state) {
}
