#pragma once

#include "triggers/character_trigger_config.h"
#include "ui/kit/rounded_panel.h"

#include <QUuid>

class CharacterStore;

// The card of one conversation: its participants, its topic and four
// sliders (turns, pause, shortest and longest wait). Edits go straight into
// the conversation inside `config`, found by its id; nothing is written.
class ConversationCard : public RoundedPanel {
    Q_OBJECT
public:
    ConversationCard(CharacterTriggerConfig& config, CharacterStore* store, const ConversationConfig& conversation,
                     QWidget* parent = nullptr);

    const QUuid& id() const { return id_; }

signals:
    void removeRequested(const QUuid& id);

private:
    ConversationConfig* conversation();
    // Applies `change` to the conversation while it is still in the list.
    void edit(const std::function<void(ConversationConfig&)>& change);
    QWidget* contextBlock(const ConversationConfig& conversation);
    QWidget* sliders(const ConversationConfig& conversation);

    CharacterTriggerConfig& config_;
    QUuid id_;
};
