#pragma once

#include <QWidget>

class CharacterEditorState;

// The personality prompt, live in memory and saved to "personality.md".
class PersonalitySection : public QWidget {
    Q_OBJECT
public:
    explicit PersonalitySection(CharacterEditorState& state, QWidget* parent = nullptr);

private:
    CharacterEditorState& state_;
};
