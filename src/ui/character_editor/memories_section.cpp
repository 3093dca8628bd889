#include "ui/character_editor/memories_section.h"

#include "ui/character_editor/character_editor_state.h"

MemoriesSection::MemoriesSection(CharacterEditorState& state, QWidget* parent) : QWidget(parent), state_(state) {
}
