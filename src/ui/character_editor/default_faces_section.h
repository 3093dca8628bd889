#pragma once

#include "llm/character_llm_config.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class CharacterEditorState;
class ChoiceMenu;

// The default face and the coding face, written to "llm.json" as chosen.
// The character reads them afresh at each use, so a choice restarts nothing.
class DefaultFacesSection : public QWidget {
    Q_OBJECT
public:
    explicit DefaultFacesSection(CharacterEditorState& state, QWidget* parent = nullptr);

private:
    using FaceField = std::optional<QString> CharacterLLMConfig::*;
    // A menu offers its automatic choice first, then the character's faces.
    struct FaceMenu {
        ChoiceMenu* menu;
        QString automatic;
        FaceField field;
    };

    QWidget* faceBlock(const QString& title, const QString& automatic, const QString& caption, FaceField field);
    void chooseFace(FaceField field, const QString& value);
    void showFaces();

    CharacterEditorState& state_;
    QList<FaceMenu> menus_;
};
