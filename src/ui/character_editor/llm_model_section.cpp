#include "ui/character_editor/llm_model_section.h"

#include "ui/character_editor/character_editor_state.h"

LLMModelSection::LLMModelSection(CharacterEditorState& state, QWidget* parent) : QWidget(parent), state_(state) {
}
