#pragma once

#include <QWidget>

class CharacterEditorState;

// The conversations that start from this character.
class ConversationsSection : public QWidget {
    Q_OBJECT
public:
    explicit ConversationsSection(CharacterEditorState& state, QWidget* parent = nullptr);

private:
    CharacterEditorState& state_;
};
