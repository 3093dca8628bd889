/*
 * Drives the agent settings view against a real AppSettings and checks each change in two places:
 * the AppSettings getter, and the INI file read afresh through QSettings, so a value held only in
 * memory does not count as stored. Widgets are found by object name or title. The tests cover
 * switches and the rows they reveal, and when the two number fields commit. They also cover how
 * the trusted-commands editor parses, keeps and resyncs its text, the difficulty buttons, and the
 * context-file label. The label is read again each time the view is shown.
 */
#include "ui/settings/agent_settings_view.h"

#include "core/data_directory.h"
#include "state/app_settings.h"
#include "support/temp_home.h"
#include "support/wait_until.h"
#include "ui/kit/toggle_switch.h"
#include "ui/settings/trusted_commands_editor.h"
#include "ui/settings/whole_number_field.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Members are built in declaration order, so home exists before settings and tab are constructed
// and is destroyed after them.
class AgentTab : public ::testing::Test {
protected:
    // What the settings file holds now, as another process would read it.
    QVariant stored(const char* property) const {
        // A new QSettings on the same file, with the key prefixed, e.g. "hardDismiss" is read as
        // "overlay.hardDismiss".
        return QSettings(AppSettings::filePath(), QSettings::IniFormat)
            .value(QStringLiteral("overlay.") + QLatin1String(property));
    }

    template <typename T>
    T* child(const QString& name) const {
        // A missing child is reported with the searched name, and nullptr is returned rather than
        // aborting the test.
        auto* found = tab.findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }

    TrustedCommandsEditor* editor() const { return tab.findChild<TrustedCommandsEditor*>(); }

    void focus(QWidget* widget) {
        tab.show();
        // Focus only sticks in an active window, so the tab is shown and activated first, and the
        // wait covers focus arriving after setFocus returns.
        QApplication::setActiveWindow(&tab);
        widget->setFocus();
        ASSERT_TRUE(waitUntil([widget] { return widget->hasFocus(); }));
    }

    TempHome home;
    AppSettings settings;
    AgentSettingsView tab{&settings};
};

TEST_F(AgentTab, SwitchesStoreTheirSettingAndShowTheirRows) {
    tab.show();
    // With every switch off, the rows they control start hidden.
    EXPECT_FALSE(child<QWidget>(QStringLiteral("trustedCommands"))->isVisible());
    EXPECT_FALSE(child<QWidget>(QStringLiteral("cliWarning"))->isVisible());
    EXPECT_FALSE(child<QWidget>(QStringLiteral("Open Datasets Folder"))->isVisible());

    child<ToggleSwitch>(QStringLiteral("Allow CLI Execution"))->click();
    EXPECT_EQ(stored("allowCLIExecution"), true);
    EXPECT_TRUE(child<QWidget>(QStringLiteral("trustedCommands"))->isVisible());
    EXPECT_TRUE(child<QWidget>(QStringLiteral("cliWarning"))->isVisible());

    child<ToggleSwitch>(QStringLiteral("Dataset Logging"))->click();
    EXPECT_EQ(stored("datasetLogging"), true);
    EXPECT_TRUE(child<QWidget>(QStringLiteral("Open Datasets Folder"))->isVisible());

    child<ToggleSwitch>(QStringLiteral("Hard Dismiss"))->click();
    EXPECT_EQ(stored("hardDismiss"), true);
    // A second click turns the switch off again, and the file then holds false.
    child<ToggleSwitch>(QStringLiteral("Hard Dismiss"))->click();
    EXPECT_EQ(stored("hardDismiss"), false);
}

// Return commits the field's text when it is a whole number from 1 up;
// anything else marks the field and leaves the last stored value.
struct NumberCase {
    // Fed to the field as keystrokes after it is cleared.
    const char* typed;
    qint64 stored;  // 0: what was stored before typing
    // Whether the field flags the text as invalid after Return.
    bool marked;
};

class AgentTabNumbers : public AgentTab, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(AgentTabNumbers, OnlyWholeNumbersFromOneAreStored) {
    // Both number fields run the same case, each found by its visible title.
    for (const char* property : {"sessionMaxMessages", "sessionMaxAgeDays"}) {
        const QString title = QLatin1String(property) == QLatin1String("sessionMaxMessages")
                                  ? QStringLiteral("Max messages per character")
                                  : QStringLiteral("Max age (days)");
        auto* field = child<WholeNumberField>(title);
        const QVariant before = stored(property);
        field->clear();
        QTest::keyClicks(field, QString::fromUtf8(GetParam().typed));
        QTest::keyClick(field, Qt::Key_Return);
        // A zero stored means rejection, so the expectation falls back to the value read before
        // typing, e.g. "-3" must leave it untouched.
        EXPECT_EQ(stored(property), GetParam().stored ? QVariant(GetParam().stored) : before) << property;
        EXPECT_EQ(field->isMarked(), GetParam().marked) << property;
    }
}

// Only "25" and "1" are accepted. Zero, a negative, a decimal, trailing letters and text with a
// backspace character are each rejected and marked.
INSTANTIATE_TEST_SUITE_P(Typed, AgentTabNumbers,
                         ::testing::Values(NumberCase{"25", 25, false}, NumberCase{"1", 1, false},
                                           NumberCase{"0", 0, true}, NumberCase{"-3", 0, true},
                                           NumberCase{"2.5", 0, true}, NumberCase{"12x", 0, true},
                                           NumberCase{"7\b", 0, true}));

// Typing 14 passes 1 on the way: a compaction meanwhile must not prune
// with it.
TEST_F(AgentTab, ANumberIsStoredWhenTheUserPressesReturnOrLeaves) {
    auto* field = child<WholeNumberField>(QStringLiteral("Max age (days)"));
    for (const bool leave : {false, true}) {
        SCOPED_TRACE(leave ? "leaving the field" : "pressing Return");
        // Each round restarts from 30, so the second round is not judged against the first round's
        // 14.
        settings.setSessionMaxAgeDays(30);
        focus(field);
        // With the old text selected, the first key replaces "30", so the text passes through "1"
        // before it reads "14".
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("1"));
        // The intermediate 1 must reach neither the file nor AppSettings.
        EXPECT_EQ(stored("sessionMaxAgeDays"), 30);
        EXPECT_EQ(settings.sessionMaxAgeDays(), 30);
        QTest::keyClicks(field, QStringLiteral("4"));
        EXPECT_EQ(stored("sessionMaxAgeDays"), 30);
        if (leave)
            focus(child<WholeNumberField>(QStringLiteral("Max messages per character")));
        else
            QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(stored("sessionMaxAgeDays"), 14);
    }
}

TEST_F(AgentTab, NumbersFollowTheLocaleAndTheStore) {
    // A default-constructed QLocale copies the current default so it can be restored at the end.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    auto* field = child<WholeNumberField>(QStringLiteral("Max messages per character"));
    // In US English the comma is a group separator, so "50,000" parses as 50000.
    QTest::keyClicks(field, QStringLiteral(",000"));  // after the shown "50"
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(stored("sessionMaxMessages"), 50000);
    // A reset must push the default back into the field's text, not only into the store.
    settings.resetToDefaults();
    EXPECT_EQ(field->text(), QStringLiteral("50"));
    QLocale::setDefault(previous);
}

TEST_F(AgentTab, TrustedCommandsAreParsedOnEveryChange) {
    settings.setAllowCLIExecution(true);
    // Blank and whitespace-only lines are dropped and the rest trimmed into a two-item list.
    editor()->setPlainText(QStringLiteral("ls\n\n  git status  \n \t "));
    EXPECT_EQ(stored("cliTrustedPrefixes").toStringList(),
              (QStringList{QStringLiteral("ls"), QStringLiteral("git status")}));
    // The editor keeps the raw text so edits in progress are not disturbed.
    EXPECT_EQ(editor()->toPlainText(), QStringLiteral("ls\n\n  git status  \n \t ")) << "not rewritten while typed";

    editor()->setPlainText(QString());
    EXPECT_TRUE(settings.cliTrustedPrefixes().isEmpty());
    EXPECT_TRUE(stored("cliTrustedPrefixes").toStringList().isEmpty());

    // A change made through AppSettings is written into the editor as one prefix per line.
    settings.setCliTrustedPrefixes({QStringLiteral("pwd"), QStringLiteral("echo")});
    EXPECT_EQ(editor()->toPlainText(), QStringLiteral("pwd\necho"));
}

TEST_F(AgentTab, TheFieldShowsTheStoredListWhenFocusLeaves) {
    settings.setAllowCLIExecution(true);
    focus(editor());
    QTest::keyClicks(editor(), QStringLiteral("  ls  "));
    QTest::keyClick(editor(), Qt::Key_Return);
    // While focused, the editor keeps the padding and the trailing newline exactly as typed.
    EXPECT_EQ(editor()->toPlainText(), QStringLiteral("  ls  \n"));
    focus(child<WholeNumberField>(QStringLiteral("Max age (days)")));
    // Losing focus replaces the text with the stored list, trimmed and joined by newlines.
    EXPECT_EQ(editor()->toPlainText(), QStringLiteral("ls"));
}

// An approval answered "Yes, always" while the user types in the field must
// survive the next keystroke.
TEST_F(AgentTab, APrefixAddedWhileTypingIsKept) {
    settings.setAllowCLIExecution(true);
    focus(editor());
    QTest::keyClicks(editor(), QStringLiteral("gi"));
    // The prefix arrives mid-word ("gi"). The next keystroke reparses the whole text, and "make"
    // must survive that.
    settings.setCliTrustedPrefixes(settings.cliTrustedPrefixes() << QStringLiteral("make"));
    QTest::keyClicks(editor(), QStringLiteral("t"));
    EXPECT_EQ(editor()->toPlainText(), QStringLiteral("git\nmake"));
    EXPECT_EQ(stored("cliTrustedPrefixes").toStringList(),
              (QStringList{QStringLiteral("git"), QStringLiteral("make")}));
}

TEST_F(AgentTab, DifficultyIsStoredAsItsRawText) {
    // The button's label "Easy" is stored as the lowercase text "easy".
    child<QPushButton>(QStringLiteral("Easy"))->click();
    EXPECT_EQ(stored("ticTacToeDifficulty"), QStringLiteral("easy"));
    settings.resetToDefaults();
    // After a reset, Hard is the checked button.
    EXPECT_TRUE(child<QPushButton>(QStringLiteral("Hard"))->isChecked());
}

TEST_F(AgentTab, ContextFileStatusIsReadWhenTheTabShows) {
    tab.show();
    auto* status = child<QLabel>(QStringLiteral("contextStatus"));
    // A fresh temporary home has no context.md, so the missing-file text is shown.
    EXPECT_EQ(status->text(), QStringLiteral("context.md not found — create it to personalize"));
    ASSERT_TRUE(DataDirectory::ensure());
    QFile file(DataDirectory::filePath(QStringLiteral("context.md")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The status is read on show, so the tab is hidden and shown again after the empty file is
    // created.
    tab.hide();
    tab.show();
    EXPECT_EQ(status->text(), QStringLiteral("context.md found"));
}

}  // namespace
