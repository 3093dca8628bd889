/*
 * Shows why the last trigger write was refused, next to a save button. Every write goes through
 * TriggerConfigWrite::save, so the reason always lands in this one label. write() saves and shows
 * the result; writeAndRestart() also calls agentsChanged on success.
 */
#include "ui/character_editor/trigger_save_row.h"

#include "ui/character_editor/character_editor_state.h"
#include "ui/character_editor/editor_card_parts.h"
#include "ui/character_editor/trigger_config_write.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

TriggerSaveRow::TriggerSaveRow(CharacterEditorState& state, const QString& buttonText, QWidget* parent)
    : QWidget(parent), state_(state), refusal_(EditorCardParts::refusalLabel()) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(refusal_, 1);
    QPushButton* button = EditorCardParts::prominentButton(buttonText);
    button->setObjectName(QStringLiteral("save"));
    // A click both writes and restarts; write() alone is what the at-once edits use.
    connect(button, &QPushButton::clicked, this, &TriggerSaveRow::writeAndRestart);
    row->addWidget(button);
    // The other section's write may have been the one that went through; the
    // reason stays only while it still holds.
    connect(&state_, &CharacterEditorState::triggerConfigSaved, this,
            [this] { showRefusal(TriggerConfigWrite::refusal(state_.triggerConfig())); });
}

bool TriggerSaveRow::write() {
    const QString reason = TriggerConfigWrite::save(state_);
    showRefusal(reason);
    // An empty reason means written, and showing it clears any earlier refusal.
    return reason.isEmpty();
}

void TriggerSaveRow::writeAndRestart() {
    if (write())
        state_.agentsChanged();
}

void TriggerSaveRow::showRefusal(const QString& reason) {
    refusal_->setText(reason);
}

#include "moc_trigger_save_row.cpp"
