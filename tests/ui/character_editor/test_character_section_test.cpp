/*
 * Tests the Test Character section, which has a text field with a Test Now button and a Test
 * Conversation button. Test Now posts the character with the trimmed text. Test Conversation posts
 * the character paired with another one. Both posts go to recorder callbacks that append to lists,
 * so each test reads what would have been sent. The fixture first strips the store down to the
 * fixture's character, so creating and deleting characters drives whether the conversation button
 * and its note are shown.
 */
#include "character_editor_fixture.h"

#include "ui/character_editor/test_character_section.h"
#include "ui/settings/settings_section.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Expected default of the trigger field; kNote is matched by exact text to find the note label.
const QString kInitialText = QStringLiteral("you felt like saying something \u2014 test trigger");
const QString kNote =
    QStringLiteral("Test Conversation starts a quick chat between this character and the next available one.");

using Participants = QList<std::shared_ptr<Character>>;

// One call of the test trigger callback, as recorder() records it.
struct PostedTrigger {
    std::shared_ptr<Character> character;
    QString context;
};

// One call of the conversation callback, with its fields in the callback's argument order.
struct PostedConversation {
    Participants participants;
    QString context;
    int maxTurns;
    double pause;
};

// The section of one character over a store that holds that character
// alone, whatever it seeded, with ears on both test triggers.
class TestCharacterSectionTest : public CharacterEditorFixture {
protected:
    TestCharacterSectionTest() {
        // Iterates a copy of the list, since each deletion changes the store's own list.
        for (const std::shared_ptr<Character>& other : CharacterStore::CharacterList(store.characters()))
            if (other != character)
                store.deleteCharacter(other);
    }

    std::shared_ptr<Character> create(const QString& name) {
        std::shared_ptr<Character> created = store.createCharacter(name);
        // Fails the test but still returns, so callers get nullptr when the store creates nothing.
        EXPECT_NE(created, nullptr) << name.toStdString();
        return created;
    }

    // Edits `edited` (the fixture's character when null) in a section of
    // its own; an editor is made afresh for each selected character.
    TestCharacterSection& open(std::shared_ptr<Character> edited = nullptr) {
        // A new state is made only for another character, and its restart callback does nothing.
        // Without an argument, the fixture's existing state is reused.
        if (edited)
            state = std::make_unique<CharacterEditorState>(edited, &store, &providers, [] {});
        // Replaces any earlier section, so the helpers below always read the latest one.
        section = std::make_unique<TestCharacterSection>(*state, recorder());
        return *section;
    }

    QLineEdit* field() const { return section->findChild<QLineEdit*>(QStringLiteral("testTriggerText")); }
    QPushButton* button(const QString& text) const {
        for (QPushButton* candidate : section->findChildren<QPushButton*>())
            if (candidate->text() == text)
                return candidate;
        // Matches by label text and returns the first hit; when none matches, the test is failed
        // and nullptr comes back.
        ADD_FAILURE() << "no button " << text.toStdString();
        return nullptr;
    }
    QPushButton* testNow() const { return button(QStringLiteral("Test Now")); }
    QPushButton* testConversation() const { return button(QStringLiteral("Test Conversation")); }
    // Finds the note by its exact text; when no label carries it, the note counts as not shown.
    bool noteShown() const {
        for (const QLabel* label : section->findChildren<QLabel*>())
            if (label->text() == kNote)
                return !label->isHidden();
        return false;
    }
    void type(const QString& text) const {
        // Clears first so the field ends up holding exactly text. keyClicks goes through key
        // events, as a user's typing would.
        field()->clear();
        QTest::keyClicks(field(), text);
    }

    CharacterTestTriggers recorder() {
        // Each callback appends to its own list, so list sizes show how many posts each click
        // made.
        return {[this](const std::shared_ptr<Character>& edited, const QString& context) {
                    triggers.append({edited, context});
                },
                [this](const Participants& participants, const QString& context, int maxTurns, double pause) {
                    conversations.append({participants, context, maxTurns, pause});
                }};
    }

    std::unique_ptr<TestCharacterSection> section;
    QList<PostedTrigger> triggers;
    QList<PostedConversation> conversations;
};

TEST_F(TestCharacterSectionTest, StartsWithTheInitialTextAndTestNowEnabled) {
    open();
    EXPECT_EQ(field()->text(), kInitialText);
    EXPECT_EQ(field()->placeholderText(), QStringLiteral("Trigger context\u2026"));
    EXPECT_TRUE(testNow()->isEnabled());
}

TEST_F(TestCharacterSectionTest, BlankTextDisablesTestNowAndPostsNothing) {
    open();
    // Each blank is set directly. fireTestTrigger is then called with the button disabled, to show
    // that the section itself refuses and not only the button.
    for (const QString& blank :
         {QString(), QStringLiteral("   "), QStringLiteral("\n \t\n"), QStringLiteral("\u00a0")}) {
        field()->setText(blank);
        EXPECT_FALSE(testNow()->isEnabled()) << blank.toStdString();
        section->fireTestTrigger();
        EXPECT_EQ(triggers.size(), 0) << blank.toStdString();
        // Typing one character between blanks proves that the next setText disables the button
        // again, rather than it staying disabled from before.
        type(QStringLiteral("x"));
        EXPECT_TRUE(testNow()->isEnabled()) << "typing enables it again";
    }
}

// The context is trimmed at both ends only: inner spaces, tabs and newlines survive, as the third
// and fourth cases show.
TEST_F(TestCharacterSectionTest, TestNowPostsTheCharacterAndTheTrimmedContext) {
    const struct {
        QString typed;
        QString posted;
    } cases[] = {
        {kInitialText, kInitialText},
        {QStringLiteral("  wave hello  "), QStringLiteral("wave hello")},
        {QStringLiteral("\n\t say  hi\tthere \n\n"), QStringLiteral("say  hi\tthere")},
        {QStringLiteral("one\ntwo"), QStringLiteral("one\ntwo")},
    };
    open();
    for (const auto& c : cases) {
        field()->setText(c.typed);
        // Cleared per case, so exactly one post per click is checked.
        triggers.clear();
        QTest::mouseClick(testNow(), Qt::LeftButton);
        ASSERT_EQ(triggers.size(), 1) << c.typed.toStdString();
        EXPECT_EQ(triggers.first().character, character);
        EXPECT_EQ(triggers.first().context, c.posted);
        EXPECT_EQ(field()->text(), c.typed) << "the field keeps its text";
    }
    // Test Now never posts a conversation.
    EXPECT_EQ(conversations.size(), 0);
}

TEST_F(TestCharacterSectionTest, TestConversationPairsWithTheFirstOtherCharacterInStoreOrder) {
    // Created characters follow the loaded ones, so store order is not name
    // order: Amy, Cy, Bo.
    const std::shared_ptr<Character> cy = create(QStringLiteral("Cy"));
    const std::shared_ptr<Character> bo = create(QStringLiteral("Bo"));
    // The fixture's character comes first because it was loaded; created ones follow in creation
    // order.
    ASSERT_EQ(store.characters(), Participants({character, cy, bo}));
    const struct {
        std::shared_ptr<Character> edited;
        std::shared_ptr<Character> partner;
    } cases[] = {{cy, character}, {character, cy}, {bo, character}};
    for (const auto& c : cases) {
        // Each case opens a fresh section over its own state, as selecting a character does.
        open(c.edited);
        field()->setText(QStringLiteral("not used by the conversation"));
        conversations.clear();
        QTest::mouseClick(testConversation(), Qt::LeftButton);
        ASSERT_EQ(conversations.size(), 1) << c.edited->name().toStdString();
        const PostedConversation& posted = conversations.first();
        EXPECT_EQ(posted.participants, Participants({c.edited, c.partner})) << c.edited->name().toStdString();
        // The conversation ignores the typed field and always posts this fixed context, four turns
        // and a pause of 1.0.
        EXPECT_EQ(posted.context, QStringLiteral("You just bumped into each other \u2014 have a quick, fun chat!"));
        EXPECT_EQ(posted.maxTurns, 4);
        EXPECT_EQ(posted.pause, 1.0);
    }
    EXPECT_EQ(triggers.size(), 0);
}

TEST_F(TestCharacterSectionTest, TestConversationAndItsNoteFollowTheStore) {
    open();
    EXPECT_TRUE(testConversation()->isHidden()) << "alone in the store";
    EXPECT_FALSE(noteShown());
    // Called directly since the button is hidden; with no partner nothing is posted.
    section->fireTestConversation();
    EXPECT_EQ(conversations.size(), 0);

    const std::shared_ptr<Character> bo = create(QStringLiteral("Bo"));
    // The open section reacts to the store at once, without being reopened.
    EXPECT_FALSE(testConversation()->isHidden());
    EXPECT_TRUE(noteShown());

    ASSERT_TRUE(store.deleteCharacter(bo));
    EXPECT_TRUE(testConversation()->isHidden());
    EXPECT_FALSE(noteShown());
}

TEST_F(TestCharacterSectionTest, RendersWithAndWithoutAPartner) {
    const auto render = [&](const char* name, const QString& text) {
        SettingsSection card(QStringLiteral("TEST CHARACTER"));
        card.content()->setSpacing(10);
        // Allocated with new because adding it to the card's layout reparents it, so the card
        // deletes it when the lambda returns.
        auto* content = new TestCharacterSection(*state, recorder());
        card.content()->addWidget(content);
        // The section has only one line edit, the trigger field, so findChild needs no name.
        content->findChild<QLineEdit*>()->setText(text);
        renderEditorPart(&card, QString::fromLatin1(name));
    };
    render("test-character-alone", kInitialText);
    create(QStringLiteral("Bo"));
    // Three shots in all: no partner, a partner, and blank text with Test Now disabled.
    render("test-character", kInitialText);
    render("test-character-blank", QString());
}

}  // namespace
