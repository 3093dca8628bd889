#pragma once

#include <QWidget>

class CharacterEditorState;

// The character's name, accent colour and folder.
class IdentitySection : public QWidget {
    Q_OBJECT
public:
    explicit IdentitySection(CharacterEditorState& state, QWidget* parent = nullptr);

private:
    CharacterEditorState& state_;
};
