#pragma once

#include <QWidget>

class CharacterEditorState;

// The character's faces as a grid of thumbnails, with import, rename and delete.
class FaceGallerySection : public QWidget {
    Q_OBJECT
public:
    explicit FaceGallerySection(CharacterEditorState& state, QWidget* parent = nullptr);

private:
    CharacterEditorState& state_;
};
