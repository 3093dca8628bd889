#pragma once

#include <QWidget>

class CharacterEditorState;

// The default face and the coding face, written to "llm.json" as chosen.
class DefaultFacesSection : public QWidget {
    Q_OBJECT
public:
    explicit DefaultFacesSection(CharacterEditorState& state, QWidget* parent = nullptr);

private:
    CharacterEditorState& state_;
};
