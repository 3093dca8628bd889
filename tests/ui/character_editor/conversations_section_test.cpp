/*
 * Drives a ConversationsSection built on the fixture's shared editor state and checks both what
 * its widgets show and what lands in the state's trigger config and on disk. The helpers find a
 * card by its index among the section's ConversationCard children. They reach that card's
 * participant menu, labels and buttons by object name, so each test acts through clicks and menu
 * actions as a user would. Adding and editing change only the in-memory config. Save writes the
 * file and counts one agent restart, while deleting a conversation writes without a restart.
 * open() must run before any helper that reads section.
 */
#include "trigger_editor_probe.h"

#include "ui/character_editor/conversation_card.h"
#include "ui/character_editor/conversations_section.h"
#include "ui/character_editor/participant_list.h"
#include "ui/character_editor/triggers_section.h"
#include "ui/kit/settings_section.h"

#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The text a card shows while it has fewer than two participants; hintShown looks for it among the
// card's visible texts.
const QString kHint = QStringLiteral("Add at least 2 characters.");

// Builds a conversation as if read from file: a fresh id, participants Amy and Bo, topic weather,
// a 2.5 s pause, and the given turn count and interval bounds.
ConversationConfig stored(qint64 turns, double minimum, double maximum) {
    return {QUuid::createUuid(), {"Amy", "Bo"}, "weather", turns, 2.5, minimum, maximum};
}

class ConversationsSectionTest : public TriggerEditorFixture {
protected:
    // Replaces any earlier section with one built on the current state, so a test that calls
    // reopenWith first sees the reloaded config.
    ConversationsSection& open() {
        section = std::make_unique<ConversationsSection>(*state);
        section->show();
        return *section;
    }
    void addConversation() { click(button(section.get(), "Add Conversation")); }
    // value(index) gives nullptr for an index past the last card.
    ConversationCard* card(int index) const { return section->findChildren<ConversationCard*>().value(index); }
    QMenu* menu(int index) const { return card(index)->findChild<QMenu*>(QStringLiteral("participantMenu")); }
    // Reads each action's data, which holds the raw character name; the action text can differ, as
    // NamesAreShownAsTheyAre shows for "&".
    QStringList offered(int index) const {
        QStringList names;
        for (const QAction* action : menu(index)->actions())
            names << action->data().toString();
        return names;
    }
    // Triggers the matching action as a click on its menu row would; with no match the test
    // records a failure and goes on.
    void choose(int index, const QString& name) {
        for (QAction* action : menu(index)->actions())
            if (action->data().toString() == name)
                return action->trigger();
        ADD_FAILURE() << "not offered: " << name.toStdString();
    }
    QStringList shownParticipants(int index) const {
        QStringList names;
        for (const QLabel* label : card(index)->findChildren<QLabel*>(QStringLiteral("participant")))
            names << label->text();
        return names;
    }
    bool menuShown(int index) const {
        // isVisibleTo(card) asks whether the add button shows within its card, whatever the
        // top-level window's state.
        return card(index)->findChild<QToolButton*>(QStringLiteral("addParticipant"))->isVisibleTo(card(index));
    }
    bool hintShown(int index) const { return visibleTexts(card(index)).contains(kHint); }
    // Row 0 is the first listed participant in the tests below: removing it from Amy and Bo leaves
    // Bo.
    void removeParticipant(int index, int row) {
        click(card(index)->findChildren<QAbstractButton*>(QStringLiteral("removeParticipant")).value(row));
    }

    std::unique_ptr<ConversationsSection> section;
};

TEST_F(ConversationsSectionTest, WithoutConversationsShowsTheEmptyText) {
    open();
    const QStringList texts = visibleTexts(section.get());
    EXPECT_TRUE(
        texts.contains("Multi-character conversations let two or more characters talk to each other \u2014 "
                       "and optionally pull the user in."));
    EXPECT_TRUE(texts.contains("No conversations configured. Add one below."));
    EXPECT_NE(button(section.get(), "Add Conversation"), nullptr);
    EXPECT_NE(button(section.get(), "Save Conversations"), nullptr);
}

// Each added conversation gets its own id and starts with only the edited character, Amy, as
// participant.
TEST_F(ConversationsSectionTest, NewConversationsTakeTheDefaultsAndWaitForSave) {
    open();
    addConversation();
    addConversation();
    const QList<ConversationConfig>& added = state->triggerConfig().conversations;
    ASSERT_EQ(added.size(), 2);
    EXPECT_NE(added[0].id, added[1].id);
    for (const ConversationConfig& conversation : added) {
        EXPECT_EQ(conversation.participantNames, QStringList{"Amy"});
        EXPECT_EQ(conversation.contextTemplate, "");
        EXPECT_EQ(conversation.maxTurns, 6);
        EXPECT_EQ(conversation.pauseBetweenTurns, 1.0);
        EXPECT_EQ(conversation.minIntervalMinutes, 60);
        EXPECT_EQ(conversation.maxIntervalMinutes, 240);
    }
    EXPECT_EQ(valueText(block(card(0), "maxTurns")), "6");
    EXPECT_EQ(valueText(block(card(0), "pause")), "1.0s");
    EXPECT_EQ(valueText(block(card(0), "minInterval")), "60 min");
    EXPECT_EQ(valueText(block(card(0), "maxInterval")), "240 min");
    EXPECT_FALSE(visibleTexts(section.get()).contains("No conversations configured. Add one below."));
    // Adding conversations writes nothing until Save is pressed.
    EXPECT_FALSE(fileExists());

    auto* topic = card(1)->findChild<QLineEdit*>(QStringLiteral("context"));
    topic->setText("rainy days");
    // setText alone does not emit textEdited, so the test emits it to make the card take the typed
    // topic as a user's edit would.
    emit topic->textEdited(topic->text());
    click(button(section.get(), "Save Conversations"));
    const QList<ConversationConfig> saved = onDisk().conversations;
    ASSERT_EQ(saved.size(), 2);
    // added refers into the live config, so this compares the file with the state after the save.
    EXPECT_EQ(saved[0], added[0]);
    EXPECT_EQ(saved[1].contextTemplate, "rainy days");
    EXPECT_EQ(agentRestarts, 1);
}

// An empty, unedited section still writes the file and restarts the agents once.
TEST_F(ConversationsSectionTest, SaveWritesAndRestartsAlsoWhenNothingChanged) {
    open();
    click(button(section.get(), "Save Conversations"));
    EXPECT_TRUE(fileExists());
    EXPECT_EQ(agentRestarts, 1);
}

// With Bo in the store there is one other character to offer, so the count crosses two and falls
// back to one and then zero.
TEST_F(ConversationsSectionTest, FewerThanTwoParticipantsShowTheHint) {
    store.createCharacter("Bo");
    open();
    addConversation();
    EXPECT_EQ(shownParticipants(0), QStringList{"Amy"});
    EXPECT_TRUE(hintShown(0));
    choose(0, "Bo");
    EXPECT_FALSE(hintShown(0));
    removeParticipant(0, 0);
    EXPECT_EQ(shownParticipants(0), QStringList{"Bo"});
    EXPECT_TRUE(hintShown(0));
    removeParticipant(0, 0);
    EXPECT_TRUE(shownParticipants(0).isEmpty());
    EXPECT_TRUE(hintShown(0));
    // Stored anyway: the engine skips it until it has two.
    click(button(section.get(), "Save Conversations"));
    EXPECT_TRUE(onDisk().conversations.value(0).participantNames.isEmpty());
}

// Cy was created before Bo and is listed first, so the menu follows creation order, not the
// alphabet.
TEST_F(ConversationsSectionTest, TheMenuOffersTheOtherCharactersInStoreOrder) {
    store.createCharacter("Cy");
    store.createCharacter("Bo");
    open();
    addConversation();
    EXPECT_EQ(offered(0), QStringList({"Cy", "Bo"}));
    choose(0, "Bo");
    EXPECT_EQ(offered(0), QStringList{"Cy"});
    EXPECT_TRUE(menuShown(0));
    choose(0, "Cy");
    // Once Bo and Cy are both chosen no character is left to offer and the add button hides.
    EXPECT_FALSE(menuShown(0));
    EXPECT_EQ(state->triggerConfig().conversations[0].participantNames, QStringList({"Amy", "Bo", "Cy"}));

    // The edited character comes back once it has left the list.
    removeParticipant(0, 0);
    // Amy, the edited character, comes ahead of Di because she was in the store first.
    EXPECT_EQ(offered(0), QStringList{"Amy"});
    EXPECT_TRUE(menuShown(0));
    // A character made meanwhile is offered at once.
    store.createCharacter("Di");
    EXPECT_EQ(offered(0), QStringList({"Amy", "Di"}));
    // Menu changes, like the other edits here, write nothing.
    EXPECT_FALSE(fileExists());
}

TEST_F(ConversationsSectionTest, NamesAreShownAsTheyAre) {
    const QString name = QStringLiteral("Tom & <b>Jerry");
    ASSERT_NE(store.createCharacter(name), nullptr);
    open();
    addConversation();
    // In a menu action's text "&" marks a shortcut letter, so it is doubled to show a literal
    // ampersand; the data still holds the raw name that choose() matches.
    EXPECT_EQ(menu(0)->actions().value(0)->text(), "Tom && <b>Jerry");
    choose(0, name);
    EXPECT_EQ(shownParticipants(0), QStringList({"Amy", name}));
    // Plain text format keeps "<b>" from being read as markup.
    for (const QLabel* label : card(0)->findChildren<QLabel*>(QStringLiteral("participant")))
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
}

TEST_F(ConversationsSectionTest, RemovingAConversationWritesEveryPendingEditWithoutRestart) {
    // A triggers section on the same state, so its edits and the conversations share one working
    // config.
    TriggersSection triggers(*state);
    open();
    addConversation();
    addConversation();
    // Adds one trigger to the working config without saving it.
    click(button(&triggers, "Random"));
    const QUuid kept = state->triggerConfig().conversations[1].id;
    // Deleting card 0 writes the whole working config: the other conversation and the unsaved
    // trigger both reach the file.
    click(card(0)->findChild<QAbstractButton*>(QStringLiteral("deleteConversation")));
    const CharacterTriggerConfig saved = onDisk();
    ASSERT_EQ(saved.conversations.size(), 1);
    EXPECT_EQ(saved.conversations[0].id, kept);
    EXPECT_EQ(saved.triggers.size(), 1);
    // A delete writes but, unlike Save, does not restart the agents.
    EXPECT_EQ(agentRestarts, 0);
    EXPECT_EQ(section->findChildren<ConversationCard*>().size(), 1);
}

TEST_F(ConversationsSectionTest, SliderTextsAndEnds) {
    reopenWith([] {
        CharacterTriggerConfig config;
        // Card 0 stores 50 turns, above the slider's top of 20, and card 1 stores 1, below its
        // bottom of 2.
        config.conversations = {stored(50, 60, 240), stored(1, 60, 240)};
        return config;
    }());
    open();
    // Stored turn counts beyond the slider are shown as stored.
    EXPECT_EQ(valueText(block(card(0), "maxTurns")), "50");
    EXPECT_EQ(valueText(block(card(1), "maxTurns")), "1");
    EXPECT_EQ(valueText(block(card(0), "pause")), "2.5s");

    // maxInterval comes before minInterval here, so the minimum is moved while the maximum already
    // sits at its top.
    expectEnds(card(0), {{"maxTurns", "2", "20"},
                         {"pause", "0.5s", "5.0s"},
                         {"maxInterval", "5 min", "360 min"},
                         {"minInterval", "5 min", "360 min"}});
    // After the end checks each slider sits at its upper end, so one step down takes the pause
    // from 5.0 s to 4.5 s and, below, the minimum from 360 to 355 min.
    slider(block(card(0), "pause"))->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(valueText(block(card(0), "pause")), "4.5s");
    slider(block(card(0), "minInterval"))->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(valueText(block(card(0), "minInterval")), "355 min");
    const ConversationConfig& edited = state->triggerConfig().conversations[0];
    // Moving the slider to its ends replaced the stored 50 turns with the slider's top value of
    // 20.
    EXPECT_EQ(edited.maxTurns, 20);
    EXPECT_EQ(edited.pauseBetweenTurns, 4.5);
    EXPECT_EQ(edited.minIntervalMinutes, 355);
    EXPECT_EQ(edited.maxIntervalMinutes, 360);
}

TEST_F(ConversationsSectionTest, NoSliderMovesLeaveAMinimumAboveItsMaximum) {
    reopenWith([] {
        CharacterTriggerConfig config;
        // The minimum of 200 is above the maximum of 20.
        config.conversations = {stored(6, 200, 20)};
        return config;
    }());
    open();
    // A hand-edited pair the wrong way round is shown and written swapped.
    EXPECT_EQ(valueText(block(card(0), "minInterval")), "20 min");
    EXPECT_EQ(valueText(block(card(0), "maxInterval")), "200 min");
    // The lambda reads the pair back from the state after each move, so every slider step is
    // checked against the stored values.
    shakeIntervals(card(0)->findChild<IntervalPair*>(), [this] {
        const ConversationConfig& conversation = state->triggerConfig().conversations.first();
        return std::pair(conversation.minIntervalMinutes, conversation.maxIntervalMinutes);
    });
    click(button(section.get(), "Save Conversations"));
    const ConversationConfig saved = onDisk().conversations.first();
    // The file keeps the order min ≤ max even after every slider move.
    EXPECT_LE(saved.minIntervalMinutes, saved.maxIntervalMinutes);
}

TEST_F(ConversationsSectionTest, SaveWaitsForTheTriggersTimesToBeReadable) {
    CharacterTriggerConfig config;
    // "25:00" cannot be read as a time of day, so the whole config cannot be written.
    config.triggers = {
        {QUuid::createUuid(), TriggerConfig::TriggerType::scheduled, 45, 180, {{QUuid::createUuid(), "25:00", ""}}}};
    reopenWith(config);
    open();
    // With the file removed, fileExists() shows whether this save wrote anything at all.
    removeFile();
    addConversation();
    click(button(section.get(), "Save Conversations"));
    EXPECT_FALSE(fileExists());
    EXPECT_EQ(agentRestarts, 0);
    // The refusal quotes the bad value and the expected HH:mm form.
    EXPECT_EQ(section->findChild<QLabel*>(QStringLiteral("refusal"))->text(),
              "\"25:00\" is not a time of day (HH:mm).");
}

TEST_F(ConversationsSectionTest, Screenshot) {
    store.createCharacter("Bo");
    store.createCharacter("Cy");
    reopenWith([] {
        CharacterTriggerConfig config;
        // One conversation comes from the file and one is added below, so both a filled and a
        // fresh card appear.
        config.conversations = {stored(6, 60, 240)};
        return config;
    }());
    open();
    addConversation();
    // In its card, as the editor shows it.
    SettingsSection card(QStringLiteral("CONVERSATIONS"));
    // addWidget gives the section a Qt parent that deletes it, so release() hands it over from the
    // unique_ptr to avoid a second delete.
    card.content()->addWidget(section.release());
    renderEditorPart(&card, QStringLiteral("conversations_section"));
}

}  // namespace
