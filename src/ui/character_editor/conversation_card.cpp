/*
 * Builds the card for one conversation: a header with a badge and a delete button, a participant
 * list, a topic field, two sliders and an interval pair. Every change signal goes through edit(),
 * which looks the conversation up in config_.conversations by id_ on each call instead of keeping
 * a pointer, since appends or removals in that QList can move or drop the entry. If the id is
 * gone, the change is dropped. Deletion is only requested through removeRequested; the section
 * that owns the list does the removal.
 */
#include "ui/character_editor/conversation_card.h"

#include "ui/character_editor/editor_card_parts.h"
#include "ui/character_editor/interval_pair.h"
#include "ui/character_editor/participant_list.h"
#include "ui/character_editor/slider_block.h"
#include "ui/kit/form_parts.h"
#include "ui/kit/palette.h"
#include "ui/kit/text_kit.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

constexpr SliderBlock::Scale kTurns{2, 20, 1};
constexpr SliderBlock::Scale kPauseSeconds{0.5, 5.0, 0.5};

QString pauseText(double value) {
    return SliderBlock::tenths(value) + QStringLiteral("s");
}

QLabel* blockTitle(const QString& text) {
    return TextKit::label(text, TextKit::font(12, QFont::Medium));
}

}  // namespace

ConversationCard::ConversationCard(CharacterTriggerConfig& config, CharacterStore* store,
                                   const ConversationConfig& conversation, QWidget* parent)
    : RoundedPanel(EditorCardParts::cardFill(), 8, parent), config_(config), id_(conversation.id) {
    QVBoxLayout* content = EditorCardParts::cardColumn(this, 10);
    content->addWidget(EditorCardParts::cardHeader(
        EditorCardParts::badge("system-users", QStyle::SP_FileDialogInfoView, QStringLiteral("Conversation"),
                               SystemColor::purple),
        "deleteConversation", QStringLiteral("Delete conversation"), [this] { emit removeRequested(id_); }));
    auto* participants = new ParticipantList(store, conversation.participantNames);
    // Each change replaces the whole participant list with the names the list widget reports.
    connect(participants, &ParticipantList::changed, this, [this](const QStringList& names) {
        edit([&names](ConversationConfig& edited) { edited.participantNames = names; });
    });
    content->addWidget(participants);
    content->addWidget(FormParts::divider(0.3));
    content->addWidget(contextBlock(conversation));
    content->addWidget(FormParts::divider(0.3));
    content->addWidget(sliders(conversation));
}

// A linear search by id; it returns null once the conversation has been removed from the list.
ConversationConfig* ConversationCard::conversation() {
    for (ConversationConfig& candidate : config_.conversations)
        if (candidate.id == id_)
            return &candidate;
    return nullptr;
}

void ConversationCard::edit(const std::function<void(ConversationConfig&)>& change) {
    if (ConversationConfig* edited = conversation())
        change(*edited);
}

QWidget* ConversationCard::contextBlock(const ConversationConfig& conversation) {
    auto* block = new QWidget;
    QVBoxLayout* layout = EditorCardParts::column(block, 4);
    layout->addWidget(blockTitle(QStringLiteral("Context / Topic")));
    auto* field = new QLineEdit(conversation.contextTemplate);
    field->setObjectName(QStringLiteral("context"));
    field->setPlaceholderText(QStringLiteral("e.g. Discuss the user's recent work\u2026"));
    field->setFont(TextKit::font(12));
    // textEdited fires only on typing, not on the text set at construction, so building the card
    // writes nothing back.
    connect(field, &QLineEdit::textEdited, this, [this](const QString& text) {
        edit([&text](ConversationConfig& edited) { edited.contextTemplate = text; });
    });
    layout->addWidget(field);
    layout->addWidget(
        TextKit::label(QStringLiteral("Context string sent to both characters as the conversation topic."),
                       TextKit::font(10), TextKit::Tone::tertiary));
    return block;
}

QWidget* ConversationCard::sliders(const ConversationConfig& conversation) {
    auto* block = new QWidget;
    QVBoxLayout* layout = EditorCardParts::column(block, 8);
    auto* turns = new SliderBlock(QStringLiteral("Max turns"), kTurns, SliderBlock::whole, 30);
    turns->setObjectName(QStringLiteral("maxTurns"));
    turns->setValue(double(conversation.maxTurns));
    connect(turns, &SliderBlock::moved, this,
            [this](double value) { edit([value](ConversationConfig& edited) { edited.maxTurns = qint64(value); }); });
    layout->addWidget(turns);
    auto* pause = new SliderBlock(QStringLiteral("Pause between turns"), kPauseSeconds, pauseText, 40);
    pause->setObjectName(QStringLiteral("pause"));
    pause->setValue(conversation.pauseBetweenTurns);
    connect(pause, &SliderBlock::moved, this,
            [this](double value) { edit([value](ConversationConfig& edited) { edited.pauseBetweenTurns = value; }); });
    layout->addWidget(pause);
    auto* intervals = new IntervalPair;
    intervals->setValues(conversation.minIntervalMinutes, conversation.maxIntervalMinutes);
    // Both bounds arrive together and are written in one edit, so the config never holds a
    // half-updated pair.
    connect(intervals, &IntervalPair::changed, this, [this](double minimum, double maximum) {
        edit([minimum, maximum](ConversationConfig& edited) {
            edited.minIntervalMinutes = minimum;
            edited.maxIntervalMinutes = maximum;
        });
    });
    layout->addWidget(intervals);
    return block;
}

#include "moc_conversation_card.cpp"
