/*
 * Shows two menus, one for the default face and one for the coding face. Each is tied by a member
 * pointer to an optional field of the LLM config in state_. Picking an entry writes that field and
 * saves the LLM config at once. showFaces refills both menus from the character's faces on every
 * facesChanged, keeping each menu's selection on the stored value.
 */
#include "ui/character_editor/default_faces_section.h"

#include "characters/character.h"
#include "ui/character_editor/character_editor_state.h"
#include "ui/character_editor/choice_menu.h"
#include "ui/kit/form_parts.h"
#include "ui/kit/section_block.h"
#include "ui/kit/text_kit.h"

#include <QLabel>
#include <QVBoxLayout>

DefaultFacesSection::DefaultFacesSection(CharacterEditorState& state, QWidget* parent)
    : QWidget(parent), state_(state) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(faceBlock(QStringLiteral("Default Face"), QStringLiteral("Auto (first alphabetically)"),
                                QStringLiteral("Used for fallback overlays and general interactions."),
                                &CharacterLLMConfig::defaultFace));
    column->addWidget(FormParts::divider(0.5));
    column->addWidget(faceBlock(QStringLiteral("Coding Face"), QStringLiteral("Same as default face"),
                                QStringLiteral("Used when asking to run CLI commands."),
                                &CharacterLLMConfig::defaultCodingFace));
    column->addStretch();
    // Both menus are already in menus_ by now, so the first showFaces and each later refresh fill
    // them both.
    connect(state.character().get(), &Character::facesChanged, this, &DefaultFacesSection::showFaces);
    showFaces();
}

QWidget* DefaultFacesSection::faceBlock(const QString& title, const QString& automatic, const QString& caption,
                                        FaceField field) {
    auto* menu = new ChoiceMenu;
    connect(menu, &ChoiceMenu::chosen, this, [this, field](const QString& value) { chooseFace(field, value); });
    // The menu is kept with its automatic label and field so showFaces can refill it later.
    menus_.append({menu, automatic, field});
    return SectionBlock::column({TextKit::titleLabel(title), menu, TextKit::helpLabel(caption)});
}

void DefaultFacesSection::chooseFace(FaceField field, const QString& value) {
    // The automatic entry's empty value clears the field to nullopt, so "automatic" is stored as
    // an absent value rather than an empty name.
    state_.llmConfig().*field = value.isEmpty() ? std::nullopt : std::optional<QString>(value);
    state_.saveLLMConfig();
}

void DefaultFacesSection::showFaces() {
    QList<ChoiceMenu::Choice> faces;
    for (const auto& entry : state_.character()->faces())
        faces.append({entry.first, entry.first});
    for (const FaceMenu& face : menus_)
        face.menu->setChoices(QList<ChoiceMenu::Choice>{{face.automatic, QString()}} + faces,
                              (state_.llmConfig().*face.field).value_or(QString()));
}

#include "moc_default_faces_section.cpp"
