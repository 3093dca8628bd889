#pragma once

#include <QWidget>

class CharacterEditorState;

// The character's provider and model, written to "llm.json" as chosen.
class LLMModelSection : public QWidget {
    Q_OBJECT
public:
    explicit LLMModelSection(CharacterEditorState& state, QWidget* parent = nullptr);

private:
    CharacterEditorState& state_;
};
