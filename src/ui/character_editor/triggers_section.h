#pragma once

#include <QWidget>

class CharacterEditorState;

// Whether the character is active, its startup greeting and its trigger rules.
class TriggersSection : public QWidget {
    Q_OBJECT
public:
    explicit TriggersSection(CharacterEditorState& state, QWidget* parent = nullptr);

private:
    CharacterEditorState& state_;
};
