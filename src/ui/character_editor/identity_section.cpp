#include "ui/character_editor/identity_section.h"

#include "ui/character_editor/character_editor_state.h"

IdentitySection::IdentitySection(CharacterEditorState& state, QWidget* parent) : QWidget(parent), state_(state) {
}
