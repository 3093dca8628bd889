/*
 * Drives the characters settings tab the way a user would, against real stores in a temporary home
 * that start with one character, Amy. Helpers find a row by its exact name and click its select
 * button or its switch. They also fill in the new-character alert and press message-box buttons by
 * their text. After anything that closes an alert or replaces rows, settle runs the pending
 * deletions. The checks read visible widgets, the files on disk and how many agent restarts were
 * asked for.
 */
#include "character_editor_fixture.h"

#include "llm/character_llm_config.h"
#include "state/app_settings.h"
#include "support/locked_folder.h"
#include "support/png_bytes.h"
#include "support/wait_until.h"
#include "support/wheel.h"
#include "ui/character_editor/character_detail_view.h"
#include "ui/character_editor/character_editor_tab.h"
#include "ui/character_editor/character_row_view.h"
#include "ui/character_editor/characters_settings_view.h"
#include "ui/kit/toggle_switch.h"
#include "ui/settings/settings_view.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <functional>

namespace {

// Runs the deletions that closing alerts and replaced rows asked for.
void settle() {
    // This runs pending deleteLater calls, which a plain processEvents may leave waiting;
    // processEvents then handles whatever those deletions posted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Names come in the view's row order, so a test can compare whole lists, such as the old list with
// one new name appended.
QStringList rowNames(const CharactersSettingsView& view) {
    QStringList names;
    for (const CharacterRowView* row : view.rows())
        names << row->character()->name();
    return names;
}

// This is empty when no editor is open, so comparing it with a name also checks that an editor is
// open.
QString editedName(const CharactersSettingsView& view) {
    return view.editor() ? view.editor()->state().character()->name() : QString();
}

class CharactersTab : public CharacterEditorFixture {
protected:
    // The view is built after the base fixture has created Amy, so it starts with one row. It is
    // shown at the width the editor gets in the tab, so visibility checks and clicks behave as
    // they do in use.
    CharactersTab() {
        view.resize(720, 900);
        view.show();
    }

    // Names are compared exactly. A missing row records a non-fatal failure and returns null
    // instead of stopping the test.
    CharacterRowView* row(const QString& name) const {
        for (CharacterRowView* row : view.rows()) {
            if (row->character()->name() == name)
                return row;
        }
        ADD_FAILURE() << "no row " << name.toStdString();
        return nullptr;
    }
    // The switch and the select button are found by object name inside the row, and buttons under
    // the view are found the same way.
    ToggleSwitch* switchOf(const QString& name) const { return row(name)->findChild<ToggleSwitch*>("enabled"); }
    void press(const QString& name) const {
        QTest::mouseClick(row(name)->findChild<QAbstractButton*>("select"), Qt::LeftButton);
    }
    void click(const char* button) const { QTest::mouseClick(view.findChild<QPushButton*>(button), Qt::LeftButton); }

    // Types a name into the "New Character" alert and presses "Create";
    // the alert, when it stays open.
    QDialog* create(const QString& typed) {
        click("createCharacter");
        auto* alert = view.findChild<QDialog*>("newCharacterAlert");
        EXPECT_NE(alert, nullptr);
        EXPECT_TRUE(alert->isVisible());
        alert->findChild<QLineEdit*>("name")->setText(typed);
        // Only the button titled Create is clicked. Visibility is read before settle, because a
        // closed alert may be deleted by it.
        for (QAbstractButton* button : alert->findChild<QDialogButtonBox*>()->buttons()) {
            if (button->text() == "Create")
                QTest::mouseClick(button, Qt::LeftButton);
        }
        const bool open = alert->isVisible();
        settle();
        return open ? alert : nullptr;
    }

    // This records a failure that names the alert when it is missing or hidden, but still returns
    // what was found.
    QMessageBox* alert(const char* name) const {
        auto* found = view.findChild<QMessageBox*>(name);
        EXPECT_TRUE(found && found->isVisible()) << name;
        return found;
    }
    // The button is matched by its visible text. Settling afterwards removes the closed box and
    // any replaced rows before the next check.
    static void press(QMessageBox* alert, const QString& text) {
        for (QAbstractButton* button : alert->buttons()) {
            if (button->text() == text)
                QTest::mouseClick(button, Qt::LeftButton);
        }
        settle();
    }

    // The file is read straight from disk, and nullopt when it cannot be opened shows that nothing
    // was written.
    std::optional<CharacterTriggerConfig> storedTriggers(const std::shared_ptr<Character>& of) const {
        QFile file(QDir(of->directoryURL()).filePath("triggers.json"));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return CharacterTriggerConfig::decode(file.readAll());
    }

    // Each restart the view asks for bumps the fixture's counter, which tests compare with the
    // number of writes they expect.
    CharactersSettingsView view{&store, &providers, [this] { ++agentRestarts; }};
};

// This holds one typed name and what should follow from it: either the trimmed name that gets
// created, or the exact plain-text problem the alert shows.
struct NameCase {
    QString typed;
    QString created;  // empty when the store refuses the name
    QString problem;
};

// Each case goes through a fresh alert. For example, "  Cleo \n" is trimmed to Cleo and created,
// and 65 x's go over the 64-character limit. "Amy" is refused as a duplicate, yet "amy" is
// created, because names are compared case by case.
TEST_F(CharactersTab, CreatesSafeNamesAndShowsWhyOthersAreRefused) {
    const NameCase cases[] = {
        {"Bea", "Bea", {}},
        {"Amy", {}, "A character named \"Amy\" already exists."},
        {"  Cleo \n", "Cleo", {}},
        {"   ", {}, "The name is empty."},
        {"../x", {}, "The name cannot start with \".\"."},
        {".hidden", {}, "The name cannot start with \".\"."},
        {"a/b", {}, "The name cannot contain \"/\" or control characters."},
        {QString(65, QLatin1Char('x')), {}, "The name is longer than 64 characters."},
        {QStringLiteral("bell\u0007"), {}, "The name cannot contain \"/\" or control characters."},
        {"amy", "amy", {}},
    };
    for (const NameCase& test : cases) {
        SCOPED_TRACE(test.typed.toStdString());
        const QStringList before = rowNames(view);
        const std::optional<QString> selectedBefore = view.selectedCharacterID();

        QDialog* open = create(test.typed);

        // A refused name leaves the alert open with its problem shown as plain text, and rows and
        // selection stay as they were. Rejecting closes the alert before the next case.
        if (test.created.isEmpty()) {
            ASSERT_NE(open, nullptr);
            const auto* problem = open->findChild<QLabel*>("problem");
            EXPECT_TRUE(problem->isVisible());
            EXPECT_EQ(problem->text(), test.problem);
            EXPECT_EQ(problem->textFormat(), Qt::PlainText);
            EXPECT_EQ(rowNames(view), before);
            EXPECT_EQ(view.selectedCharacterID(), selectedBefore);
            open->reject();
            settle();
            continue;
        }
        // An accepted name closes the alert, appends one row and selects it with an id equal to
        // the name. It also opens that character's editor and creates its folder under the store's
        // base directory.
        EXPECT_EQ(open, nullptr);
        EXPECT_EQ(rowNames(view), before + QStringList{test.created});
        EXPECT_EQ(view.selectedCharacterID(), test.created);
        EXPECT_EQ(editedName(view), test.created);
        EXPECT_TRUE(QFileInfo(QDir(store.baseDirectory()).filePath(test.created)).isDir());
    }
    // No alert is left behind, and creating characters asked for no agent restart.
    EXPECT_EQ(view.findChildren<QDialog*>("newCharacterAlert").size(), 0);
    EXPECT_EQ(agentRestarts, 0);

    // "Amy" and "amy" are two characters; selecting compares names exactly.
    press("Amy");
    EXPECT_EQ(editedName(view), "Amy");
    // The count follows the store: Amy, Bea, Cleo and amy make 4.
    EXPECT_EQ(view.findChild<QLabel*>("characterCount")->text(),
              QStringLiteral("%1 character(s)").arg(store.characters().size()));
}

// Pressing another row swaps in a new editor object. Pressing the selected row again clears the
// selection, drops the editor and disables delete.
TEST_F(CharactersTab, PressingARowOpensItsEditorAndPressingItAgainClosesIt) {
    store.createCharacter("Bea");
    press("Amy");
    CharacterDetailView* amyEditor = view.editor();
    ASSERT_NE(amyEditor, nullptr);
    EXPECT_EQ(editedName(view), "Amy");
    EXPECT_TRUE(view.findChild<QPushButton*>("deleteCharacter")->isEnabled());

    press("Bea");
    EXPECT_EQ(editedName(view), "Bea");
    EXPECT_NE(view.editor(), amyEditor);

    press("Bea");
    EXPECT_EQ(view.selectedCharacterID(), std::nullopt);
    EXPECT_EQ(view.editor(), nullptr);
    EXPECT_FALSE(view.findChild<QPushButton*>("deleteCharacter")->isEnabled());
}

// The characters are deleted through the store rather than the view, yet the list, placeholder,
// count and delete button all follow.
TEST_F(CharactersTab, WithoutCharactersShowsTheEmptyListAndCountZero) {
    while (!store.characters().isEmpty())
        store.deleteCharacter(store.characters().first());

    EXPECT_TRUE(view.rows().isEmpty());
    EXPECT_TRUE(view.findChild<QLabel*>("noCharacters")->isVisible());
    EXPECT_EQ(view.findChild<QLabel*>("characterCount")->text(), "0 character(s)");
    EXPECT_FALSE(view.findChild<QPushButton*>("deleteCharacter")->isEnabled());
}

// The row's label changes when a face is imported through the store, and it reads "1 faces" for a
// single face.
TEST_F(CharactersTab, RowShowsTheFaceCountAsItChanges) {
    EXPECT_FALSE(view.findChild<QLabel*>("noCharacters")->isVisible());
    EXPECT_EQ(row("Amy")->findChild<QLabel*>("faceCount")->text(), "0 faces");

    store.importFace(character, "happy", pngBytes(), "png");

    EXPECT_EQ(row("Amy")->findChild<QLabel*>("faceCount")->text(), "1 faces");
}

// With no triggers.json the switch shows on. Turning it off writes a whole default configuration
// with only enabled changed, and turning it on again writes exactly the default. Each flip asks
// for one restart.
TEST_F(CharactersTab, FlippingASwitchWritesTheWholeDefaultConfigurationAndRestartsOnce) {
    ASSERT_EQ(storedTriggers(character), std::nullopt);
    EXPECT_TRUE(switchOf("Amy")->isChecked());

    QTest::mouseClick(switchOf("Amy"), Qt::LeftButton);

    CharacterTriggerConfig expected;
    expected.enabled = false;
    EXPECT_EQ(storedTriggers(character), expected);
    EXPECT_FALSE(switchOf("Amy")->isChecked());
    EXPECT_EQ(agentRestarts, 1);

    QTest::mouseClick(switchOf("Amy"), Qt::LeftButton);
    EXPECT_EQ(storedTriggers(character), CharacterTriggerConfig());
    EXPECT_EQ(agentRestarts, 2);
}

// A stored off flag is shown without being rewritten. The byte comparison would catch any rewrite,
// even one with the same content, and Bea, who has no file, must not get one.
TEST_F(CharactersTab, ShowingTheTabOrChangingACharacterNeverWritesTriggers) {
    CharacterTriggerConfig stored;
    stored.enabled = false;
    stored.startupGreeting = true;
    stored.save(character->directoryURL());
    const QByteArray bytes = readCharacterFile("triggers.json");
    store.createCharacter("Bea");

    CharactersSettingsView shown(&store, &providers, [this] { ++agentRestarts; });
    shown.show();
    // Rows follow the store's order, so Amy's index in the store finds her row.
    const auto* amy = shown.rows().at(store.characters().indexOf(character));
    EXPECT_FALSE(amy->findChild<ToggleSwitch*>("enabled")->isChecked());
    character->setAccentHex("#112233");
    store.importFace(character, "happy", pngBytes(), "png");
    QTest::mouseClick(amy->findChild<QAbstractButton*>("select"), Qt::LeftButton);
    settle();

    EXPECT_EQ(readCharacterFile("triggers.json"), bytes);
    EXPECT_EQ(storedTriggers(store.character("Bea")), std::nullopt);
    EXPECT_EQ(agentRestarts, 0);
}

// The row switch and the open editor write the same file, and each must carry the other's change
// instead of overwriting it.
TEST_F(CharactersTab, RowSwitchAndOpenEditorKeepEachOthersFlag) {
    press("Amy");
    CharacterEditorState& editor = view.editor()->state();

    QTest::mouseClick(switchOf("Amy"), Qt::LeftButton);
    EXPECT_FALSE(editor.triggerConfig().enabled);
    // A later save from the editor carries its own edits and the row's flag.
    editor.triggerConfig().startupGreeting = true;
    editor.saveTriggerConfig();
    settle();
    ASSERT_NE(storedTriggers(character), std::nullopt);
    EXPECT_FALSE(storedTriggers(character)->enabled);
    EXPECT_TRUE(storedTriggers(character)->startupGreeting);

    // The editor turns the character on again: the row follows the file.
    editor.triggerConfig().enabled = true;
    editor.saveTriggerConfig();
    settle();
    EXPECT_TRUE(switchOf("Amy")->isChecked());
    // Only the row's flip counted; the two saves from the editor asked for no restart.
    EXPECT_EQ(agentRestarts, 1);
}

// The name starts with <b>, so the confirmation must show it literally in plain text. Cancel
// changes nothing. Delete removes the row, the selection, the editor and the folder, and restarts
// once.
TEST_F(CharactersTab, DeletingAsksWithThePlainNameThenRemovesAndRestartsAgents) {
    const auto bea = store.createCharacter("<b>Bea");
    press("<b>Bea");

    click("deleteCharacter");
    QMessageBox* confirm = alert("deleteCharacterAlert");
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->windowTitle(), "Delete Character");
    EXPECT_EQ(confirm->text(), "Are you sure you want to delete \"<b>Bea\"? This cannot be undone.");
    EXPECT_EQ(confirm->textFormat(), Qt::PlainText);
    press(confirm, "Cancel");
    EXPECT_TRUE(rowNames(view).contains("<b>Bea"));
    EXPECT_EQ(agentRestarts, 0);

    click("deleteCharacter");
    press(alert("deleteCharacterAlert"), "Delete");

    EXPECT_FALSE(rowNames(view).contains("<b>Bea"));
    EXPECT_EQ(view.selectedCharacterID(), std::nullopt);
    EXPECT_EQ(view.editor(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(bea->directoryURL()));
    EXPECT_EQ(agentRestarts, 1);
}

TEST_F(CharactersTab, EnterInTheDeleteConfirmationCancels) {
    press("Amy");
    click("deleteCharacter");
    QMessageBox* confirm = alert("deleteCharacterAlert");
    ASSERT_NE(confirm, nullptr);
    // Return must act as Cancel, so a stray key press deletes nothing; accent.txt still being on
    // disk shows the folder stayed.
    QTest::keyClick(confirm, Qt::Key_Return);
    settle();
    EXPECT_EQ(view.findChild<QMessageBox*>("deleteCharacterAlert"), nullptr);
    EXPECT_TRUE(rowNames(view).contains("Amy"));
    EXPECT_TRUE(QFileInfo::exists(characterFile("accent.txt")));
    EXPECT_EQ(agentRestarts, 0);
}

TEST_F(CharactersTab, AFolderThatCannotBeRemovedIsReportedAndStays) {
    press("Amy");
    {
        // The base directory cannot be removed while locked is in scope. The delete runs inside
        // that scope, and the lock is lifted at the closing brace, before the report is read. The
        // test is skipped where the lock has no effect.
        LockedFolder locked(store.baseDirectory());
        if (!locked.isLocked())
            GTEST_SKIP() << "this file system cannot lock a folder against root";
        click("deleteCharacter");
        press(alert("deleteCharacterAlert"), "Delete");
    }

    QMessageBox* report = alert("deleteCharacterProblem");
    ASSERT_NE(report, nullptr);
    // Only the start of the message is fixed; the rest varies, so it is printed when the check
    // fails.
    EXPECT_TRUE(report->text().startsWith("Could not delete \"Amy\". Could not remove the folder "))
        << report->text().toStdString();
    EXPECT_TRUE(rowNames(view).contains("Amy"));
    EXPECT_EQ(editedName(view), "Amy");
    EXPECT_TRUE(QFileInfo::exists(characterFile("accent.txt")));
    EXPECT_EQ(agentRestarts, 0);
}

// A new showing of the tab (another tab and back, or the window closed and
// opened again) starts unselected, and the next editor reads the files as
// they are then; minimizing the window is no new showing.
TEST_F(CharactersTab, EveryShowingOfTheTabStartsWithNothingSelected) {
    // A full settings window with the characters tab installed makes leaving and returning go
    // through real tab switching.
    AppSettings settings;
    SettingsView window(&settings, &providers, nullptr, [] {});
    CharacterEditorTab::install(window, &store, &providers, [] {});
    window.show();
    // The view is looked up again each time, since a new showing may replace it.
    const auto tab = [&window] {
        return window.tabContent(SettingsTab::characters)->findChild<CharactersSettingsView*>();
    };
    struct Case {
        const char* name;
        std::function<void()> leaveAndReturn;
        bool newShowing;
    };
    const QList<Case> cases = {
        {"another tab and back",
         [&] {
             window.setSelectedTab(SettingsTab::general);
             settle();
             window.setSelectedTab(SettingsTab::characters);
         },
         true},
        {"window closed and opened",
         [&] {
             window.close();
             settle();
             window.show();
         },
         true},
        {"window minimized and restored",
         [&] {
             window.showMinimized();
             settle();
             window.showNormal();
         },
         false},
    };
    window.setSelectedTab(SettingsTab::characters);
    for (const Case& c : cases) {
        ASSERT_NE(tab(), nullptr) << c.name;
        // With only Amy in the store, the last row is hers.
        QTest::mouseClick(tab()->rows().constLast()->findChild<QAbstractButton*>("select"), Qt::LeftButton);
        ASSERT_NE(tab()->editor(), nullptr) << c.name;
        const QPointer<CharactersSettingsView> shown = tab();
        const QPointer<CharacterDetailView> editor = tab()->editor();
        // Amy's llm.json is changed behind the open editor, using the case's name as model id, so
        // the next editor shows whether it read the file afresh.
        CharacterLLMConfig changedMeanwhile = CharacterLLMConfig::load(character->directoryURL());
        changedMeanwhile.modelID = QString::fromLatin1(c.name);
        changedMeanwhile.save(character->directoryURL());

        c.leaveAndReturn();
        settle();

        ASSERT_NE(tab(), nullptr) << c.name;
        EXPECT_TRUE(tab()->isVisible()) << c.name;
        // Minimizing keeps the same view and editor; the QPointers would turn null if either had
        // been deleted.
        if (!c.newShowing) {
            EXPECT_NE(shown, nullptr) << c.name;
            EXPECT_EQ(tab(), shown.data()) << c.name;
            EXPECT_NE(editor, nullptr) << c.name;
            EXPECT_EQ(tab()->editor(), editor.data()) << c.name;
            continue;
        }
        // A new showing starts unselected, and reopening Amy must show the model id just written,
        // not the old editor's copy.
        EXPECT_EQ(tab()->selectedCharacterID(), std::nullopt) << c.name;
        EXPECT_EQ(tab()->editor(), nullptr) << c.name;
        QTest::mouseClick(tab()->rows().constLast()->findChild<QAbstractButton*>("select"), Qt::LeftButton);
        ASSERT_NE(tab()->editor(), nullptr) << c.name;
        EXPECT_EQ(tab()->editor()->state().llmConfig().modelID, QString::fromLatin1(c.name));
        // Closing the editor again for the next case.
        QTest::mouseClick(tab()->rows().constLast()->findChild<QAbstractButton*>("select"), Qt::LeftButton);
        settle();
    }
}

// A wheel turned to scroll the editor must not edit a character on the way.
TEST_F(CharactersTab, TheWheelScrollsTheEditorPastItsControls) {
    press("Amy");
    ASSERT_NE(view.editor(), nullptr);
    // A short view forces a scroll range. waitUntil gives the layout time to take in the editor.
    view.resize(720, 400);
    ASSERT_TRUE(waitUntil([this] { return view.verticalScrollBar()->maximum() > 0; }));
    QList<QWidget*> controls;
    // Every slider except scroll bars, plus every combo box, is a control a wheel could change.
    for (QAbstractSlider* slider : view.editor()->findChildren<QAbstractSlider*>()) {
        if (!qobject_cast<QScrollBar*>(slider))
            controls.append(slider);
    }
    for (QComboBox* menu : view.editor()->findChildren<QComboBox*>())
        controls.append(menu);
    ASSERT_FALSE(controls.isEmpty());
    auto valueOf = [](QWidget* control) {
        if (auto* menu = qobject_cast<QComboBox*>(control))
            return menu->currentIndex();
        return static_cast<QAbstractSlider*>(control)->value();
    };
    for (QWidget* control : controls) {
        SCOPED_TRACE(control->accessibleName().toStdString());
        // The view is reset to the top each time, so a scroll of the page shows as a value above
        // zero.
        view.verticalScrollBar()->setValue(0);
        const int before = valueOf(control);
        turnWheel(control);
        EXPECT_EQ(valueOf(control), before);
        EXPECT_GT(view.verticalScrollBar()->value(), 0) << "the editor scrolls";
    }
    EXPECT_EQ(agentRestarts, 0);
}

TEST_F(CharactersTab, Renders) {
    // The setup gives a varied picture: a second character, a face, a personality, an accent, Amy
    // switched off and her editor open.
    store.createCharacter("Bea");
    store.importFace(character, "happy", pngBytes(), "png");
    character->setPersonality("You are Amy, a cheerful helper who likes puns.");
    character->setAccentHex("#FF8A65");
    QTest::mouseClick(switchOf("Amy"), Qt::LeftButton);
    press("Amy");
    // The whole page, not only what the scroll area shows, once its layout
    // has taken in the editor.
    view.setWidgetResizable(false);
    settle();
    // The editor fades in, then paints without the fade's effect.
    ASSERT_NE(view.editor()->graphicsEffect(), nullptr);
    // QTRY_COMPARE keeps running the event loop until the effect is removed, so the image never
    // shows a half-faded editor.
    QTRY_COMPARE(view.editor()->graphicsEffect(), nullptr);
    renderEditorPart(view.widget(), "characters_tab");

    // A refused name keeps the alert open, so create returns it and the alert is drawn with its
    // problem shown.
    renderEditorPart(create("../x"), "new_character_alert");
}

}  // namespace
