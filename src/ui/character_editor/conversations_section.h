#pragma once

#include "triggers/character_trigger_config.h"

#include <QUuid>
#include <QWidget>

class CardList;
class CharacterEditorState;
class TriggerSaveRow;

// The conversations that start from this character. Removing one is
// written at once without restarting the agents; every other edit waits for
// "Save Conversations", which writes and restarts them.
class ConversationsSection : public QWidget {
    Q_OBJECT
public:
    explicit ConversationsSection(CharacterEditorState& state, QWidget* parent = nullptr);

private:
    void addConversation();
    void addCard(const ConversationConfig& conversation);
    void removeConversation(const QUuid& id);

    CharacterEditorState& state_;
    CardList* conversations_ = nullptr;
    TriggerSaveRow* saveRow_ = nullptr;
};
