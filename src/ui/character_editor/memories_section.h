#pragma once

#include <QWidget>

class CharacterEditorState;

// The lines of "memories.md", newest first, to add, edit and delete.
class MemoriesSection : public QWidget {
    Q_OBJECT
public:
    explicit MemoriesSection(CharacterEditorState& state, QWidget* parent = nullptr);

private:
    CharacterEditorState& state_;
};
