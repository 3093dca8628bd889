/*
 * Lists the character's conversations as cards inside a CardList, with an add button and a save
 * row below. Adding appends an entry to the trigger config held by state_ and builds its card, and
 * the cards then edit that config in place. Removing drops the card and its entry together and
 * writes at once through the save row.
 */
#include "ui/character_editor/conversations_section.h"

#include "characters/character.h"
#include "ui/character_editor/card_list.h"
#include "ui/character_editor/character_editor_state.h"
#include "ui/character_editor/conversation_card.h"
#include "ui/character_editor/editor_card_parts.h"
#include "ui/character_editor/trigger_config_write.h"
#include "ui/character_editor/trigger_save_row.h"
#include "ui/kit/form_parts.h"
#include "ui/kit/text_kit.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Starting values for a new conversation: six turns, a one-second pause, and waits of 60 to 240
// minutes.
constexpr qint64 kNewTurns = 6;
constexpr double kNewPause = 1.0;
constexpr double kNewConversationMinimum = 60;
constexpr double kNewConversationMaximum = 240;

}  // namespace

ConversationsSection::ConversationsSection(CharacterEditorState& state, QWidget* parent)
    : QWidget(parent), state_(state) {
    // A hand-edited pair the wrong way round is shown as it will be written.
    TriggerConfigWrite::orderIntervals(state_.triggerConfig());
    QVBoxLayout* layout = EditorCardParts::column(this, 14);
    layout->addWidget(
        TextKit::label(QStringLiteral("Multi-character conversations let two or more characters talk to each "
                                      "other \u2014 and optionally pull the user in."),
                       TextKit::font(12), TextKit::Tone::secondary));
    conversations_ =
        new CardList(EditorCardParts::emptyListText(QStringLiteral("No conversations configured. Add one below."),
                                                    TextKit::Tone::tertiary),
                     14);
    layout->addWidget(conversations_);
    // One card is built per stored conversation, in list order.
    for (const ConversationConfig& conversation : state_.triggerConfig().conversations)
        addCard(conversation);

    QPushButton* add = FormParts::smallButton(FormParts::icon("system-users", QStyle::SP_FileDialogInfoView),
                                              QStringLiteral("Add Conversation"), [this] { addConversation(); });
    add->setFont(TextKit::font(11, QFont::Medium));
    layout->addWidget(add, 0, Qt::AlignLeft);
    layout->addWidget(FormParts::divider(0.5));
    saveRow_ = new TriggerSaveRow(state_, QStringLiteral("Save Conversations"));
    layout->addWidget(saveRow_);
}

void ConversationsSection::addConversation() {
    // The aggregate follows the struct's field order: id, participants, topic, turns, pause,
    // shortest and longest wait. A new conversation starts with this character as its only
    // participant and an empty topic.
    const ConversationConfig conversation{
        QUuid::createUuid(),     {state_.character()->name()}, QString(), kNewTurns, kNewPause,
        kNewConversationMinimum, kNewConversationMaximum};
    // The entry is appended before its card is built, so the card's lookup by id finds it.
    state_.triggerConfig().conversations.append(conversation);
    addCard(conversation);
}

void ConversationsSection::addCard(const ConversationConfig& conversation) {
    auto* card = new ConversationCard(state_.triggerConfig(), state_.store(), conversation);
    connect(card, &ConversationCard::removeRequested, this, &ConversationsSection::removeConversation);
    conversations_->add(card);
}

void ConversationsSection::removeConversation(const QUuid& id) {
    // The card and the config entry with this id are removed in the same step, so the list and the
    // cards stay matched.
    conversations_->remove<ConversationCard>(state_.triggerConfig().conversations, id);
    // saveRow_ is set at the end of the constructor, and removals only come later from clicks.
    saveRow_->write();
}

#include "moc_conversations_section.cpp"
