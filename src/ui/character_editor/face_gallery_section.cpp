#include "ui/character_editor/face_gallery_section.h"

#include "ui/character_editor/character_editor_state.h"

FaceGallerySection::FaceGallerySection(CharacterEditorState& state, QWidget* parent) : QWidget(parent), state_(state) {
}
