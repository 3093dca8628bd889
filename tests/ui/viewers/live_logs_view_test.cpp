/*
 * Tests for the live log viewer, driven through a real LogStore. Entries are appended to the store
 * and the view reacts to them. The tests read the result through named child widgets
 * ("entryCount", "emptyState", the two filter menus, "autoScroll", "clearLogs") and through
 * filteredEntries(). Filters are set by triggering menu actions, the same path a user's click
 * takes. Several tests fill the store to LogStore::capacity to check that the model moves single
 * rows rather than resetting, and that auto-scroll keeps following. Copy tests read the system
 * clipboard, and one uses copyWhileMenuIsOpen from the fixtures header.
 */
#include "ui/viewers/live_logs_view.h"

#include "state/log_store.h"
#include "ui/viewers/filter_menu_button.h"
#include "ui/viewers/viewer_fixtures.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {

using Level = LogEntry::Level;

class LiveLogsViewTest : public ::testing::Test {
protected:
    // A fixed size keeps the scroll ranges and row positions the same on every run.
    LiveLogsViewTest() { view.resize(700, 400); }

    // Widgets are looked up by object name, so these names are part of what the tests pin down.
    FilterMenuButton* menu(const char* name) const { return view.findChild<FilterMenuButton*>(name); }
    QString count() const { return view.findChild<QLabel*>("entryCount")->text(); }
    bool showsEmptyState() const { return view.findChild<QWidget*>("emptyState")->isVisible(); }

    void choose(const char* menuName, const std::optional<QString>& item) const {
        QAction* action = menu(menuName)->action(item);
        ASSERT_NE(action, nullptr) << item.value_or("<none>").toStdString();
        action->trigger();
    }

    // The entries are kept in view order, so comparing these lists also checks their order.
    QStringList shownMessages() const {
        QStringList messages;
        for (const LogEntry& entry : view.filteredEntries())
            messages.append(entry.message);
        return messages;
    }

    // Even i gives a warning and odd i an info. For example, fill(3) appends warning "entry 0",
    // info "entry 1" and warning "entry 2".
    void fill(int count, const QString& category = QStringLiteral("Trigger")) {
        for (int i = 0; i < count; ++i)
            store.append(i % 2 ? Level::info : Level::warning, category, QStringLiteral("entry %1").arg(i));
    }

    LogStore store;
    LiveLogsView view{&store};
};

// Both labels only need to exist somewhere among the view's labels; their placement is not
// checked.
TEST_F(LiveLogsViewTest, EmptyLogShowsTheEmptyState) {
    view.show();
    EXPECT_TRUE(showsEmptyState());
    EXPECT_EQ(count(), "0 entries");
    QStringList texts;
    for (const QLabel* label : view.findChildren<QLabel*>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains("No log entries yet."));
    EXPECT_TRUE(texts.contains("Logs appear here as triggers fire and the agent thinks."));
}

// Category matching is exact, so "API" does not pick up "API Server". The level filter is exact
// too, so "WARN" shows no errors.
TEST_F(LiveLogsViewTest, FiltersMatchOneCategoryExactlyAndOneLevel) {
    store.append(Level::info, "API", "api info");
    store.append(Level::warning, "API Server", "server warning");
    store.append(Level::error, "API", "api error");
    store.append(Level::warning, "API", "api warning");
    store.append(Level::debug, "Agent", "agent debug");
    view.show();

    struct Case {
        std::optional<QString> category;
        std::optional<QString> level;
        QStringList shown;
    };
    const QList<Case> cases = {
        {std::nullopt, std::nullopt, {"api info", "server warning", "api error", "api warning", "agent debug"}},
        {"API", std::nullopt, {"api info", "api error", "api warning"}},
        {"API Server", std::nullopt, {"server warning"}},
        {std::nullopt, "WARN", {"server warning", "api warning"}},
        {std::nullopt, "ERROR", {"api error"}},
        {"API", "WARN", {"api warning"}},
        {"Agent", "INFO", {}},
    };
    // The cases run one after another on the same view. Each case sets both menus, so nothing
    // carries over from the case before. The last case shows no entries, which is what makes the
    // empty state appear.
    for (const Case& c : cases) {
        choose("categoryMenu", c.category);
        choose("levelMenu", c.level);
        EXPECT_EQ(shownMessages(), c.shown)
            << c.category.value_or("all").toStdString() << " / " << c.level.value_or("all").toStdString();
        EXPECT_EQ(count(), QStringLiteral("%1 entries").arg(c.shown.size()));
        EXPECT_EQ(showsEmptyState(), c.shown.isEmpty());
        EXPECT_EQ(menu("categoryMenu")->text(), c.category.value_or("All"));
        EXPECT_EQ(menu("levelMenu")->text(), c.level.value_or("All Levels"));
    }
}

// Sorting by character code puts upper case before lower case. The duplicate "alpha" is listed
// once. The level menu always lists all four levels in severity order, although only infos were
// appended here.
TEST_F(LiveLogsViewTest, CategoryMenuListsCategoriesByCharacterCode) {
    for (const char* category : {"alpha", "Zeta", "Beta", "alpha"})
        store.append(Level::info, category, "message");
    EXPECT_EQ(menu("categoryMenu")->items(), QStringList({"Beta", "Zeta", "alpha"}));
    EXPECT_EQ(menu("levelMenu")->items(), QStringList({"DEBUG", "INFO", "WARN", "ERROR"}));
}

// The category filter and the unchecked auto-scroll box are set before clearing, so the test can
// show that clearing leaves both untouched.
TEST_F(LiveLogsViewTest, ClearEmptiesTheLogButKeepsCategoriesAndFilters) {
    store.append(Level::error, "API", "failed");
    store.append(Level::info, "Agent", "thinking");
    view.show();
    choose("categoryMenu", "API");
    view.findChild<QCheckBox*>("autoScroll")->setChecked(false);

    view.findChild<QToolButton*>("clearLogs")->click();

    EXPECT_TRUE(store.entries().isEmpty());
    EXPECT_EQ(count(), "0 entries");
    EXPECT_TRUE(showsEmptyState());
    EXPECT_EQ(menu("categoryMenu")->items(), QStringList({"API", "Agent"}));
    EXPECT_EQ(menu("categoryMenu")->selection(), "API");
    EXPECT_FALSE(view.findChild<QCheckBox*>("autoScroll")->isChecked());
    EXPECT_EQ(view.findChild<QToolButton*>("clearLogs")->toolTip(), "Clear logs");
}

// Filling to capacity first means the next append has to drop the oldest entry.
TEST_F(LiveLogsViewTest, AtTheCapAnAppendMovesOneRowInsteadOfRebuilding) {
    fill(LogStore::capacity);
    QAbstractItemModel* model = view.list()->model();
    // rowsRemoved and rowsInserted carry (parent, first, last), so at(1) below is the first row
    // affected.
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);

    store.append(Level::error, "Trigger", "newest");

    EXPECT_EQ(reset.count(), 0);
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.first().at(1).toInt(), 0);
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.first().at(1).toInt(), LogStore::capacity - 1);
    EXPECT_EQ(count(), QStringLiteral("%1 entries").arg(LogStore::capacity));
    EXPECT_EQ(view.filteredEntries().last().message, "newest");
}

TEST_F(LiveLogsViewTest, AutoScrollFollowsNewEntriesAtTheCap) {
    fill(LogStore::capacity);
    view.show();
    QScrollBar* bar = view.list()->verticalScrollBar();
    // The scroll range only exists once the list has been laid out, so the test waits for it.
    QTRY_VERIFY(bar->maximum() > 0);
    // Opening shows the oldest entries; nothing scrolls until the log grows.
    EXPECT_EQ(bar->value(), 0);

    store.append(Level::info, "Trigger", "at the cap");
    QTRY_COMPARE(bar->value(), bar->maximum());

    // Moving the bar away from the bottom shows that the view keeps following while the box is
    // checked, even after the user has scrolled.
    bar->setValue(0);
    store.append(Level::info, "Trigger", "again at the cap");
    QTRY_COMPARE(bar->value(), bar->maximum());
}

TEST_F(LiveLogsViewTest, AutoScrollTargetsTheLastFilteredEntryAndCanBeSwitchedOff) {
    // Picking "Trigger" below leaves 300 entries in the list, which is enough to need a scroll
    // bar.
    fill(300, "Trigger");
    fill(300, "Agent");
    view.show();
    choose("categoryMenu", "Trigger");
    QScrollBar* bar = view.list()->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    EXPECT_EQ(bar->value(), 0);

    // The new entry is hidden by the filter; the last shown entry is the target.
    store.append(Level::info, "Agent", "hidden");
    QTRY_COMPARE(bar->value(), bar->maximum());
    EXPECT_EQ(view.filteredEntries().last().category, "Trigger");

    view.findChild<QCheckBox*>("autoScroll")->setChecked(false);
    bar->setValue(0);
    store.append(Level::info, "Trigger", "not followed");
    // The wait gives any delayed scroll time to happen before the test checks that none did.
    QTest::qWait(300);
    EXPECT_EQ(bar->value(), 0);
}

TEST_F(LiveLogsViewTest, CopyPutsTheMessageTextOnTheClipboard) {
    // Markup, an ampersand, quotes and a newline must come back exactly, so the view copies the
    // raw message and not a rendered or escaped form.
    const QString message = QStringLiteral("<b>not bold</b> & \"quoted\"\nsecond line");
    store.append(Level::info, "API", message);
    view.show();
    view.list()->setCurrentIndex(view.list()->model()->index(0, 0));
    QTest::keySequence(view.list(), QKeySequence::Copy);
    EXPECT_EQ(QApplication::clipboard()->text(), message);
}

// The menu's event loop takes new entries while it is open: at the cap the
// oldest leave, and under a filter the list can shrink below the row.
TEST_F(LiveLogsViewTest, CopyFromTheMenuCopiesTheClickedEntryOrNothing) {
    // A case names the row clicked, how many entries arrive while the menu is open, and the text
    // expected on the clipboard.
    struct Case {
        const char* name;
        std::optional<QString> level;
        int row;
        int arriving;
        QString copied;
    };
    // fill() makes even entries warnings and odd ones infos.
    const QList<Case> cases = {
        {"neighbours shift at the cap", std::nullopt, 250, 3, "entry 250"},
        {"the filtered list shrinks below the row", "WARN", 249, 20, "entry 498"},
        {"the clicked entry leaves", std::nullopt, 0, 1, "clipboard before"},
    };
    view.show();
    for (const Case& c : cases) {
        // Emptying and refilling gives each case exactly capacity entries. choose() then resets or
        // sets the level filter.
        store.setEntries({});
        fill(LogStore::capacity);
        choose("levelMenu", c.level);
        // In case two, warnings are the even entries, so row 249 of the warning list is entry 498.
        // The 20 arriving entries push out the 20 oldest, ten of them warnings, yet entry 498 must
        // still be the one copied. In case three, row 0 is the oldest entry and leaves, so the
        // clipboard keeps its earlier text.
        const QString copied = copyWhileMenuIsOpen(view.list(), c.row, [&] {
            for (int i = 0; i < c.arriving; ++i)
                store.append(Level::info, "Trigger", QStringLiteral("arriving %1").arg(i));
        });
        EXPECT_EQ(copied, c.copied) << c.name;
    }
}

}  // namespace
