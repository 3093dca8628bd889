#include "ui/character_editor/conversations_section.h"

#include "ui/character_editor/character_editor_state.h"

ConversationsSection::ConversationsSection(CharacterEditorState& state, QWidget* parent)
    : QWidget(parent), state_(state) {
}
