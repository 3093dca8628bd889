#include "ui/character_editor/triggers_section.h"

#include "ui/character_editor/character_editor_state.h"

TriggersSection::TriggersSection(CharacterEditorState& state, QWidget* parent) : QWidget(parent), state_(state) {
}
