/*
 * Hosts the personality prompt in a darkened rounded panel with a Save button under it. Each
 * keystroke copies the text into the character held by the editor state. Save copies it once more
 * and then calls savePersonality. The section keeps no text of its own; the shared character is
 * the only copy.
 */
#include "ui/character_editor/personality_section.h"

#include "characters/character.h"
#include "ui/character_editor/character_editor_state.h"
#include "ui/kit/form_parts.h"
#include "ui/kit/rounded_panel.h"
#include "ui/kit/text_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

PersonalitySection::PersonalitySection(CharacterEditorState& state, QWidget* parent) : QWidget(parent), state_(state) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    // Black at alpha 38 of 255, a translucent darkening of whatever lies behind the panel.
    auto* panel = new RoundedPanel(QColor(0, 0, 0, 38), 6);
    auto* inset = new QVBoxLayout(panel);
    // These 8-pixel margins, top and bottom, are the 16 added to both height bounds below. That
    // leaves the text 120 to 300 pixels.
    inset->setContentsMargins(8, 8, 8, 8);
    editor_ = new QPlainTextEdit;
    editor_->setObjectName(QStringLiteral("personality"));
    editor_->setFont(TextKit::monospaceFont(12));
    editor_->setFrameShape(QFrame::NoFrame);
    // With the viewport unfilled and the background transparent, the panel's colour shows through
    // the editor.
    editor_->viewport()->setAutoFillBackground(false);
    editor_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    editor_->setAccessibleName(QStringLiteral("Personality prompt"));
    editor_->setAccessibleDescription(QStringLiteral("Edit the personality prompt sent to the LLM"));
    editor_->setPlainText(state_.character()->personality());
    inset->addWidget(editor_);
    // The panel's padding counts towards the height bounds of the text.
    panel->setMinimumHeight(120 + 16);
    panel->setMaximumHeight(300 + 16);
    column->addWidget(panel);
    connect(editor_, &QPlainTextEdit::textChanged, this,
            [this] { state_.character()->setPersonality(editor_->toPlainText()); });

    auto* saveRow = new QHBoxLayout;
    saveRow->addStretch();
    QPushButton* saveButton = FormParts::smallButton(QIcon(), QStringLiteral("Save"), [this] { save(); });
    saveButton->setObjectName(QStringLiteral("save"));
    saveRow->addWidget(saveButton);
    column->addLayout(saveRow);
    column->addWidget(
        TextKit::helpLabel(QStringLiteral("The personality prompt sent to the LLM. Saved to personality.md.")));
}

void PersonalitySection::save() {
    const std::shared_ptr<Character>& character = state_.character();
    // Setting the text again means saving does not depend on the textChanged handler having run
    // first.
    character->setPersonality(editor_->toPlainText());
    character->savePersonality();
}

#include "moc_personality_section.cpp"
