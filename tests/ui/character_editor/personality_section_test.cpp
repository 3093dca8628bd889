/*
 * Checks that the personality editor pushes each keystroke into the character at once, but writes
 * personality.md only when Save is clicked. It also renders the section for a screenshot. The
 * fixture seeds and saves "Kind." first, so the file and the character start out equal. Each test
 * then builds sections over the shared editor state.
 */
#include "character_editor_fixture.h"

#include "ui/character_editor/personality_section.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

class PersonalitySectionTest : public CharacterEditorFixture {
protected:
    PersonalitySectionTest() {
        character->setPersonality("Kind.");
        character->savePersonality();
    }

    // Looks the editor up by its object name, so renaming that widget breaks every test here.
    QPlainTextEdit* editorOf(PersonalitySection& section) const {
        return section.findChild<QPlainTextEdit*>("personality");
    }
};

TEST_F(PersonalitySectionTest, TypingReachesTheCharacterAtOnceButTheFileOnlyBySave) {
    {
        PersonalitySection section(*state);
        QPlainTextEdit* editor = editorOf(section);
        EXPECT_EQ(editor->toPlainText(), "Kind.");
        EXPECT_EQ(editor->accessibleName(), "Personality prompt");
        EXPECT_EQ(editor->accessibleDescription(), "Edit the personality prompt sent to the LLM");
        editor->moveCursor(QTextCursor::End);
        QTest::keyClicks(editor, " And curious.");
        EXPECT_EQ(character->personality(), "Kind. And curious.");
    }
    // The editor is gone, as when another character is selected.
    EXPECT_EQ(readCharacterFile("personality.md"), "Kind.");
    // Destroying the section neither saves nor reverts the typed text: the character keeps it
    // while the file keeps the old one.
    EXPECT_EQ(character->personality(), "Kind. And curious.");

    PersonalitySection section(*state);
    // A new section reads the character rather than the file, so it shows the unsaved text.
    EXPECT_EQ(editorOf(section)->toPlainText(), "Kind. And curious.");
    QTest::mouseClick(section.findChild<QPushButton*>("save"), Qt::LeftButton);
    EXPECT_EQ(readCharacterFile("personality.md"), "Kind. And curious.");

    // Saving an unchanged text writes it again.
    QFile::remove(characterFile("personality.md"));
    // Removing the file first makes the rewrite visible; personality saves never restart the
    // agents.
    QTest::mouseClick(section.findChild<QPushButton*>("save"), Qt::LeftButton);
    EXPECT_EQ(readCharacterFile("personality.md"), "Kind. And curious.");
    EXPECT_EQ(agentRestarts, 0);
}

TEST_F(PersonalitySectionTest, Renders) {
    character->setPersonality("You are Amy, a cheerful helper.\nYou like puns and short answers.");
    PersonalitySection section(*state);
    renderEditorPart(&section, "personality_section");
}

}  // namespace
