#pragma once

#include <QWidget>

class CharacterEditorState;

// The character's name, accent colour and folder. A colour picked in the
// well is written to "accent.txt" at once.
class IdentitySection : public QWidget {
    Q_OBJECT
public:
    explicit IdentitySection(CharacterEditorState& state, QWidget* parent = nullptr);
};
