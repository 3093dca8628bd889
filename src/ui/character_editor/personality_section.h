#pragma once

#include <QWidget>

class CharacterEditorState;
class QPlainTextEdit;

// The personality prompt. Every edit reaches the shared character at once,
// so whatever reads it sees the text being typed; "Save" writes
// "personality.md".
class PersonalitySection : public QWidget {
    Q_OBJECT
public:
    explicit PersonalitySection(CharacterEditorState& state, QWidget* parent = nullptr);

private:
    void save();

    CharacterEditorState& state_;
    QPlainTextEdit* editor_ = nullptr;
};
