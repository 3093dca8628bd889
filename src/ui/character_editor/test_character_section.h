#pragma once

#include <QWidget>

class CharacterEditorState;

// Buttons that make the character think or talk at once.
class TestCharacterSection : public QWidget {
    Q_OBJECT
public:
    explicit TestCharacterSection(CharacterEditorState& state, QWidget* parent = nullptr);

private:
    CharacterEditorState& state_;
};
