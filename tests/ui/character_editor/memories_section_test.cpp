/*
 * Tests the memories section. It shows the lines of memories.md as numbered rows, newest first,
 * and adds, edits inline and deletes memories. Each write is checked against what the list showed:
 * a change to a line that moved or changed meanwhile is refused with a message, and a failed write
 * keeps what was typed. The fixture builds the section lazily, shown and active so that focus can
 * be asserted, and restart rebuilds it over new file contents. shownRows turns the list into text,
 * with an edited row's field in brackets and a row no longer tied to any line numbered "+".
 */
#include "character_editor_fixture.h"

#include "characters/file_size_limit.h"
#include "support/wait_until.h"
#include "ui/character_editor/character_detail_view.h"
#include "ui/character_editor/character_row_view.h"
#include "ui/character_editor/characters_settings_view.h"
#include "ui/character_editor/clamped_label.h"
#include "ui/character_editor/memories_section.h"
#include "ui/character_editor/memory_edit_field.h"
#include "ui/character_editor/memory_row.h"
#include "ui/kit/settings_section.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

namespace {

// Shown when a refused change finds its line elsewhere. For a line that is gone, the refusal adds
// a note that saving adds the text as a new memory.
const QString kChangedMeanwhile = QStringLiteral("This memory changed meanwhile.");

class MemoriesSectionTest : public CharacterEditorFixture {
protected:
    void writeMemories(const QByteArray& bytes) {
        // Opening a QFile WriteOnly truncates it, so old content never survives. The file closes
        // when it leaves scope, and an open section is expected not to notice the change.
        QFile file(characterFile(QStringLiteral("memories.md")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray memoriesFile() const { return readCharacterFile(QStringLiteral("memories.md")); }

    // Shown and active, so that focus can be seen.
    MemoriesSection& section() {
        if (section_)
            return *section_;
        section_ = std::make_unique<MemoriesSection>(*state);
        section_->show();
        section_->activateWindow();
        // Focus assertions only hold in an active window, so the wait must succeed before any test
        // uses the section.
        EXPECT_TRUE(QTest::qWaitForWindowActive(section_.get()));
        return *section_;
    }
    // A new section over these memories.
    void restart(const QByteArray& memories) {
        writeMemories(memories);
        restartWithoutWriting();
    }
    void restartWithoutWriting() {
        // The old section is destroyed before the new one is built, so only one section is shown
        // at a time.
        section_.reset();
        section();
    }

    // Top to bottom, as "<number> <text>"; an edited row shows its field.
    QStringList shownRows() {
        QStringList shown;
        for (MemoryRow* row : section().rows()) {
            const QString number = row->findChild<QLabel*>(QStringLiteral("memoryNumber"))->text();
            // A row being edited has no text view, so its field text is shown in brackets instead.
            const QString text =
                row->textView() ? row->textView()->text() : QStringLiteral("[") + row->editField()->toPlainText() + "]";
            shown << number + " " + text;
        }
        return shown;
    }

    MemoryRow* rowNumbered(int number) {
        // Rows are matched by index() + 1, the number the user sees, and not by their position in
        // the list.
        for (MemoryRow* row : section().rows())
            if (row->index() + 1 == number)
                return row;
        ADD_FAILURE() << "no row #" << number;
        return nullptr;
    }

    void clickText(int number) { QTest::mouseClick(rowNumbered(number)->textView(), Qt::LeftButton); }
    void clickButton(int number, const char* name) {
        QTest::mouseClick(rowNumbered(number)->findChild<QToolButton*>(QString::fromLatin1(name)), Qt::LeftButton);
    }
    MemoryEditField* editField() {
        for (MemoryRow* row : section().rows())
            if (row->editField())
                return row->editField();
        return nullptr;
    }
    void retype(const QString& text) {
        ASSERT_NE(editField(), nullptr);
        editField()->selectAll();
        QTest::keyClicks(editField(), text);
    }

    void render(const QString& name) {
        QCoreApplication::processEvents();
        renderEditorPart(&section(), name);
    }

    // These rely on the new-memory field and the Add button being the first QLineEdit and
    // QPushButton in the section.
    QLineEdit* newMemoryField() { return section().findChild<QLineEdit*>(); }
    QPushButton* addButton() { return section().findChild<QPushButton*>(); }
    QString message() {
        const QLabel* label = section().findChild<QLabel*>(QStringLiteral("memoryMessage"));
        // A hidden message counts as empty, so tests can compare it with "".
        return label->isVisibleTo(&section()) ? label->text() : QString();
    }
    QString count() { return section().findChild<QLabel*>(QStringLiteral("memoryCount"))->text(); }
    bool showsNoMemories() {
        // Rows added to the shown list appear on the next turn of the loop.
        QCoreApplication::processEvents();
        const QLabel* empty = section().findChild<QLabel*>(QStringLiteral("noMemories"));
        return empty && empty->isVisibleTo(&section()) && empty->text() == "No memories recorded yet.";
    }

private:
    std::unique_ptr<MemoriesSection> section_;
};

TEST_F(MemoriesSectionTest, AnEmptyListSaysSo) {
    // A missing file, an empty file and a file of only whitespace lines must all show the empty
    // text and a count of 0.
    const std::optional<QByteArray> files[] = {std::nullopt, QByteArray(), QByteArray("\n  \n\t\n")};
    for (const std::optional<QByteArray>& file : files) {
        SCOPED_TRACE(file.value_or("<missing>").toStdString());
        QFile::remove(characterFile(QStringLiteral("memories.md")));
        if (file)
            writeMemories(*file);
        MemoriesSection fresh(*state);
        const QLabel* empty = fresh.findChild<QLabel*>(QStringLiteral("noMemories"));
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(empty->text(), "No memories recorded yet.");
        EXPECT_TRUE(fresh.rows().isEmpty());
        EXPECT_EQ(fresh.findChild<QLabel*>(QStringLiteral("memoryCount"))->text(),
                  "0 memory line(s) stored in memories.md");
    }
}

TEST_F(MemoriesSectionTest, ShowsNewestFirstAndDeletesByTheNumberShown) {
    // The blank line is skipped, so A, B and C are numbered 1 to 3 in file order and shown in
    // reverse. Deleting #2 rewrites the file as "A\nC\n", dropping the blank line as well, and the
    // rows are renumbered.
    writeMemories("A\n\nB\nC\n");
    EXPECT_EQ(shownRows(), QStringList({"3. C", "2. B", "1. A"}));
    EXPECT_EQ(count(), "3 memory line(s) stored in memories.md");
    EXPECT_FALSE(showsNoMemories());
    EXPECT_EQ(rowNumbered(2)->findChild<QToolButton*>("deleteMemory")->toolTip(), "Delete memory #2");

    clickButton(2, "deleteMemory");

    EXPECT_EQ(memoriesFile(), "A\nC\n");
    EXPECT_EQ(shownRows(), QStringList({"2. C", "1. A"}));
    EXPECT_EQ(count(), "2 memory line(s) stored in memories.md");
    EXPECT_EQ(message(), "");
}

TEST_F(MemoriesSectionTest, AddAppendsTheTrimmedTextOnTop) {
    writeMemories("old\n");
    section();
    EXPECT_FALSE(addButton()->isEnabled());
    // Whitespace only keeps Add disabled, and Return then writes nothing.
    QTest::keyClicks(newMemoryField(), "  \t ");
    EXPECT_FALSE(addButton()->isEnabled());
    QTest::keyClick(newMemoryField(), Qt::Key_Return);
    EXPECT_EQ(memoriesFile(), "old\n");

    newMemoryField()->clear();
    QTest::keyClicks(newMemoryField(), "  likes tea  ");
    ASSERT_TRUE(addButton()->isEnabled());
    QTest::mouseClick(addButton(), Qt::LeftButton);
    // The trimmed text is appended after a blank line, and the field is cleared, which disables
    // Add again.
    EXPECT_EQ(memoriesFile(), "old\n\nlikes tea\n");
    EXPECT_EQ(newMemoryField()->text(), "");
    EXPECT_FALSE(addButton()->isEnabled());

    QTest::keyClicks(newMemoryField(), "plays chess");
    QTest::keyClick(newMemoryField(), Qt::Key_Return);
    EXPECT_EQ(shownRows(), QStringList({"3. plays chess", "2. likes tea", "1. old"}));
}

TEST_F(MemoriesSectionTest, EditSavesTheTrimmedTextAndLeavesEditMode) {
    struct Case {
        const char* how;
        std::function<void()> submit;
    };
    // All three ways are expected to save; Shift+Enter saves as well and does not insert a line
    // break.
    const Case cases[] = {
        {"save button", [this] { clickButton(2, "saveMemory"); }},
        {"Enter", [this] { QTest::keyClick(editField(), Qt::Key_Return); }},
        {"Shift+Enter", [this] { QTest::keyClick(editField(), Qt::Key_Return, Qt::ShiftModifier); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        restart("A\nB\nC\n");
        clickText(2);
        // editingMemoryIndex is zero-based, so the row shown as #2 is index 1.
        ASSERT_EQ(section().editingMemoryIndex(), 1);
        EXPECT_EQ(shownRows(), QStringList({"3. C", "2. [B]", "1. A"}));
        EXPECT_TRUE(editField()->hasFocus());
        EXPECT_EQ(rowNumbered(2)->findChild<QToolButton*>("saveMemory")->toolTip(), "Save");
        EXPECT_EQ(rowNumbered(2)->findChild<QToolButton*>("cancelMemory")->toolTip(), "Cancel");

        retype("  new B  ");
        c.submit();

        EXPECT_EQ(memoriesFile(), "A\nnew B\nC\n");
        EXPECT_EQ(section().editingMemoryIndex(), std::nullopt);
        EXPECT_EQ(shownRows(), QStringList({"3. C", "2. new B", "1. A"}));
    }
}

TEST_F(MemoriesSectionTest, BlankEditStaysInEditModeAndCancelWritesNothing) {
    writeMemories("A\nB\n");
    clickText(1);
    // A blank save keeps the edit open at index 0 and writes nothing.
    retype("   ");
    clickButton(1, "saveMemory");
    EXPECT_EQ(section().editingMemoryIndex(), 0);
    EXPECT_EQ(memoriesFile(), "A\nB\n");

    retype("dropped");
    // Clicking another row's text moves the edit to that row and drops the unsaved "dropped".
    clickText(2);
    EXPECT_EQ(shownRows(), QStringList({"2. [B]", "1. A"}));

    clickButton(2, "cancelMemory");
    EXPECT_EQ(section().editingMemoryIndex(), std::nullopt);
    EXPECT_EQ(section().editingMemoryText(), "");
    EXPECT_EQ(shownRows(), QStringList({"2. B", "1. A"}));
    EXPECT_EQ(memoriesFile(), "A\nB\n");
}

// Another program rewrites the file after the list was drawn; the character
// hears nothing of it.
TEST_F(MemoriesSectionTest, ChangesToALineThatChangedMeanwhileAreRefused) {
    // The message shown when the edited line is gone from the file.
    const QString gone = kChangedMeanwhile + " Saving adds your text as a new memory.";
    struct Case {
        const char* what;
        QByteArray meanwhile;
        // After the refused edit of "B": the edit stays open with what was
        // typed, where "B" now is or, when it is gone, in its place as new.
        QStringList rowsAfterEdit;
        QString message;
        QByteArray savedAgain;
        QStringList rowsAfterDelete;
    };
    const Case cases[] = {
        {"line rewritten",
         "A\nX\nC\n",
         {"3. C", "2. X", "+ [typed]", "1. A"},
         gone,
         "A\nX\nC\n\ntyped\n",
         {"3. C", "2. X", "1. A"}},
        {"line deleted", "A\nC\n", {"2. C", "+ [typed]", "1. A"}, gone, "A\nC\n\ntyped\n", {"2. C", "1. A"}},
        {"line moved up", "B\nC\n", {"2. C", "1. [typed]"}, kChangedMeanwhile, "typed\nC\n", {"2. C", "1. B"}},
        {"file emptied", "", {"+ [typed]"}, gone, "\ntyped\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart("A\nB\nC\n");
        clickText(2);
        retype("typed");
        // Written after the section read the file, so the section still shows A, B and C when the
        // save is tried.
        writeMemories(c.meanwhile);
        clickButton(2, "saveMemory");

        EXPECT_EQ(memoriesFile(), c.meanwhile);
        EXPECT_EQ(message(), c.message);
        EXPECT_EQ(section().editingMemoryText(), "typed");
        EXPECT_EQ(shownRows(), c.rowsAfterEdit);
        EXPECT_FALSE(showsNoMemories());
        ASSERT_NE(editField(), nullptr);
        EXPECT_TRUE(editField()->hasFocus());

        // Saved again: where the line now is, or as a new memory.
        QTest::keyClick(editField(), Qt::Key_Return);
        EXPECT_EQ(memoriesFile(), c.savedAgain);
        EXPECT_EQ(message(), "");
        EXPECT_EQ(section().editingMemoryIndex(), std::nullopt);
    }

    // A refused delete always gives the plain message, leaves the file as it was, and reloads the
    // rows from it; after "file emptied" the empty text shows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what + std::string(" (delete)"));
        restart("A\nB\nC\n");
        writeMemories(c.meanwhile);
        clickButton(2, "deleteMemory");

        EXPECT_EQ(memoriesFile(), c.meanwhile);
        EXPECT_EQ(message(), kChangedMeanwhile);
        EXPECT_EQ(shownRows(), c.rowsAfterDelete);
        EXPECT_EQ(showsNoMemories(), c.rowsAfterDelete.isEmpty());
    }
}

// A detached edit stays with its text through later changes, and cancels
// like any edit.
TEST_F(MemoriesSectionTest, ADetachedEditStaysUntilSavedOrCancelled) {
    writeMemories("A\nB\n");
    clickText(2);
    retype("typed");
    // Removing B before the save detaches the edit.
    writeMemories("A\n");
    clickButton(2, "saveMemory");
    ASSERT_EQ(shownRows(), QStringList({"+ [typed]", "1. A"}));

    // Changes made through the character still renumber the other rows around the detached edit,
    // and leave it open with its text.
    character->appendMemory("C");
    EXPECT_EQ(shownRows(), QStringList({"2. C", "+ [typed]", "1. A"}));
    character->editMemory(1, "Z");
    EXPECT_EQ(shownRows(), QStringList({"2. C", "+ [typed]", "1. Z"}));
    EXPECT_EQ(section().editingMemoryText(), "typed");

    QTest::mouseClick(editField()->parentWidget()->findChild<QToolButton*>("cancelMemory"), Qt::LeftButton);
    EXPECT_EQ(shownRows(), QStringList({"2. C", "1. Z"}));
    EXPECT_EQ(memoriesFile(), "Z\nC\n");
}

// The edit of "C" stays with its text while the file changes under it.
TEST_F(MemoriesSectionTest, AnOpenEditFollowsItsLine) {
    struct Case {
        const char* what;
        std::function<void()> change;
        QStringList rowsAfter;
        QByteArray savedFile;  // empty when the edit closed
    };
    // The edit of C stays open while other lines change, and its number follows C. For example,
    // deleting #1 makes C #2, and saving writes "B\nC typed\nD\n". Rewriting or deleting C itself
    // closes the edit and drops the typed text.
    const Case cases[] = {
        {"lower line deleted here",
         [this] { clickButton(1, "deleteMemory"); },
         {"3. D", "2. [C typed]", "1. B"},
         "B\nC typed\nD\n"},
        {"lower line deleted by the agent",
         [this] { character->deleteMemory(2); },
         {"3. D", "2. [C typed]", "1. A"},
         "A\nC typed\nD\n"},
        {"higher line deleted",
         [this] { clickButton(4, "deleteMemory"); },
         {"3. [C typed]", "2. B", "1. A"},
         "A\nB\nC typed\n"},
        {"memory added",
         [this] { character->appendMemory("E"); },
         {"5. E", "4. D", "3. [C typed]", "2. B", "1. A"},
         "A\nB\nC typed\nD\nE\n"},
        {"the line itself rewritten", [this] { character->editMemory(3, "Z"); }, {"4. D", "3. Z", "2. B", "1. A"}, ""},
        {"the line itself deleted", [this] { character->deleteMemory(3); }, {"3. D", "2. B", "1. A"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart("A\nB\nC\nD\n");
        clickText(3);
        // The expected "C typed" means the field opens with its cursor at the end of the text.
        QTest::keyClicks(editField(), " typed");
        c.change();

        EXPECT_EQ(shownRows(), c.rowsAfter);
        if (c.savedFile.isEmpty()) {
            EXPECT_EQ(section().editingMemoryIndex(), std::nullopt);
            continue;
        }
        EXPECT_TRUE(editField()->hasFocus());
        QTest::keyClick(editField(), Qt::Key_Return);
        EXPECT_EQ(memoriesFile(), c.savedFile);
        EXPECT_EQ(message(), "");
    }
}

TEST_F(MemoriesSectionTest, FailedWritesKeepWhatWasTyped) {
    writeMemories("A\n");
    clickText(1);
    retype("A2");
    QTest::keyClicks(newMemoryField(), "new");
    {
        // Both writes happen while the limit object lives and are expected to fail. It ends at the
        // brace, so the checks below run without it.
        FileSizeLimit limit(1);
        QTest::keyClick(newMemoryField(), Qt::Key_Return);
        clickButton(1, "saveMemory");
    }
    EXPECT_EQ(memoriesFile(), "A\n");
    // The message is from the failed edit. The edit stays open with "A2", and the new-memory field
    // keeps "new".
    EXPECT_TRUE(message().startsWith("Error: memory #1 could not be updated: ")) << message().toStdString();
    EXPECT_EQ(shownRows(), QStringList({"1. [A2]"}));
    EXPECT_EQ(newMemoryField()->text(), "new");
}

// Whether memories.md is there to append to or must be created.
TEST_F(MemoriesSectionTest, AFailedAddSaysWhyAndKeepsTheText) {
    // Covers both appending to an existing file and creating a missing one.
    const std::optional<QByteArray> files[] = {QByteArray("A\n"), std::nullopt};
    for (const std::optional<QByteArray>& file : files) {
        SCOPED_TRACE(file ? "append" : "create");
        QFile::remove(characterFile(QStringLiteral("memories.md")));
        if (file)
            writeMemories(*file);
        restartWithoutWriting();
        QTest::keyClicks(newMemoryField(), "new");
        {
            FileSizeLimit limit(1);
            QTest::mouseClick(addButton(), Qt::LeftButton);
        }
        EXPECT_TRUE(message().startsWith("Error: the memory could not be saved: ")) << message().toStdString();
        // The message must name a reason after its fixed prefix.
        EXPECT_GT(message().size(), QStringLiteral("Error: the memory could not be saved: ").size());
        EXPECT_EQ(newMemoryField()->text(), "new");
        EXPECT_EQ(memoriesFile(), file.value_or(QByteArray()));

        // Without the limit, Return adds the text, clears the field and hides the message.
        QTest::keyClick(newMemoryField(), Qt::Key_Return);
        EXPECT_EQ(message(), "");
        EXPECT_EQ(newMemoryField()->text(), "");
    }
}

// In the Characters tab, scrolled down to the memories: what the user does
// there keeps the page where it is.
TEST_F(MemoriesSectionTest, ThePageStaysOnTheMemories) {
    CharactersSettingsView tab(&store, &providers, [] {});
    // Low enough that the triggers are out of sight while the memories show.
    tab.resize(720, 600);
    tab.show();
    tab.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tab));
    // Selecting the first character opens its editor, which holds the memories section.
    QTest::mouseClick(tab.rows().first()->findChild<QAbstractButton*>("select"), Qt::LeftButton);
    auto* memories = tab.findChild<MemoriesSection*>();
    ASSERT_NE(memories, nullptr);
    // Looked up anew on each call, because rows are rebuilt after each change.
    const auto field = [memories] { return memories->findChild<QLineEdit*>(); };
    const auto editing = [memories] {
        for (MemoryRow* row : memories->rows())
            if (row->editField())
                return row;
        return static_cast<MemoryRow*>(nullptr);
    };
    const auto clickIn = [](QWidget* row, const char* name) {
        ASSERT_NE(row, nullptr);
        QTest::mouseClick(row->findChild<QToolButton*>(QLatin1String(name)), Qt::LeftButton);
    };

    const std::pair<const char*, std::function<void()>> acts[] = {
        {"Add clicked",
         [&] {
             QTest::mouseClick(field(), Qt::LeftButton);
             QTest::keyClicks(field(), "likes tea");
             QTest::mouseClick(memories->findChild<QPushButton*>(), Qt::LeftButton);
         }},
        {"Add by Return",
         [&] {
             QTest::mouseClick(field(), Qt::LeftButton);
             QTest::keyClicks(field(), "plays chess");
             QTest::keyClick(field(), Qt::Key_Return);
         }},
        {"edit saved",
         [&] {
             QTest::mouseClick(memories->rows().first()->textView(), Qt::LeftButton);
             QTest::keyClicks(editing()->editField(), " often");
             clickIn(editing(), "saveMemory");
         }},
        {"edit cancelled",
         [&] {
             QTest::mouseClick(memories->rows().first()->textView(), Qt::LeftButton);
             clickIn(editing(), "cancelMemory");
         }},
        {"memory deleted", [&] { clickIn(memories->rows().first(), "deleteMemory"); }},
    };
    // Widgets made after the memories' own (here a new trigger rule) come
    // after them in the focus chain.
    for (QPushButton* button : tab.findChildren<QPushButton*>())
        if (button->text() == "Random")
            QTest::mouseClick(button, Qt::LeftButton);
    QScrollBar* bar = tab.verticalScrollBar();
    // The page grows to the editor over a few turns of the loop.
    const auto top = [&tab, memories] { return memories->mapTo(tab.widget(), QPoint()).y(); };
    // Waits until the memories sit below the page's top and the page can scroll, or the checks
    // below would prove nothing.
    ASSERT_TRUE(waitUntil([bar, top] { return top() > 0 && bar->maximum() > 0; }));
    for (const auto& [what, act] : acts) {
        SCOPED_TRACE(what);
        QCoreApplication::processEvents();
        // Scrolls the memories to the top, clamped to the bar's maximum; each act must leave the
        // bar at that value.
        bar->setValue(std::min(top(), bar->maximum()));
        const int shown = bar->value();
        ASSERT_GT(shown, 0);
        act();
        QCoreApplication::processEvents();
        EXPECT_EQ(bar->value(), shown);
    }
    // Two memories are added, then the newest is edited and deleted, so only the first added
    // memory remains.
    EXPECT_EQ(memoriesFile(), "likes tea\n");
}

TEST_F(MemoriesSectionTest, LongMemoriesShowThreeLinesAndEditInFive) {
    // "remembers " repeated 80 times, far longer than three lines at the rendered width.
    const QString longText = QStringLiteral("remembers ").repeated(80).trimmed();
    writeMemories("short\n" + longText.toUtf8() + "\n");
    render(QStringLiteral("memories-long"));
    const ClampedLabel* shown = rowNumbered(2)->textView();
    const QStringList lines = shown->shownLines(shown->width());
    // The long memory is clamped to three lines, ending with an ellipsis, and the row is exactly
    // three line spacings tall.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines.last().endsWith(QChar(0x2026)));
    EXPECT_EQ(rowNumbered(1)->textView()->shownLines(shown->width()), QStringList({"short"}));
    EXPECT_EQ(shown->height(), 3 * QFontMetrics(shown->font()).lineSpacing());

    clickText(1);
    QCoreApplication::processEvents();
    // The edit field sizes itself to its text: one line for "short", capped at maximumLines for
    // the long memory.
    EXPECT_EQ(editField()->visibleLines(), 1);
    clickText(2);
    QCoreApplication::processEvents();
    EXPECT_EQ(editField()->visibleLines(), MemoryEditField::maximumLines);
}

TEST_F(MemoriesSectionTest, Screenshots) {
    // Includes a very long line and text that looks like markup, so the screenshot shows clamping
    // and plain text.
    writeMemories(
        "Lives in Lisbon and works as a nurse on night shifts\n"
        "Prefers short answers in the morning\n"
        "Has a cat called <b>Miso</b> who knocks things off the desk every single evening, usually the water "
        "glass, sometimes a pen, and once the whole lamp, which broke; the cat was fine and the owner laughed "
        "about it for days afterwards\n"
        "Learning Portuguese\n");
    render(QStringLiteral("memories-list"));
    clickText(3);
    render(QStringLiteral("memories-edit"));
    // Rewriting the file before the save produces the changed-meanwhile state for the next image.
    writeMemories("Lives in Lisbon\n");
    clickButton(3, "saveMemory");
    render(QStringLiteral("memories-changed-meanwhile"));
    restart("");
    render(QStringLiteral("memories-empty"));

    writeMemories("Lives in Lisbon\nPrefers short answers in the morning\n");
    CharacterDetailView view(character, &store, &providers, [] {});
    view.resize(720, view.sizeHint().height());
    view.show();
    // The memories card is found by its object name inside the detail view.
    renderEditorPart(view.findChild<SettingsSection*>(QStringLiteral("section-MEMORIES")),
                     QStringLiteral("memories-card"));
}

}  // namespace
