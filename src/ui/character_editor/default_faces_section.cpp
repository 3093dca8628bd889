#include "ui/character_editor/default_faces_section.h"

#include "ui/character_editor/character_editor_state.h"

DefaultFacesSection::DefaultFacesSection(CharacterEditorState& state, QWidget* parent)
    : QWidget(parent), state_(state) {
}
