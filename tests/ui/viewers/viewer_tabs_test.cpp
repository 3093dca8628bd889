/*
 * Tests how ViewerTabs::install attaches viewers to a SettingsView. A viewer is only created when
 * its tab is selected. Hiding, showing or minimizing the window keeps the open viewer and its
 * state, such as the level filter and the search text. Selecting another tab discards the previous
 * viewer, so coming back gives a new one with default filters. viewIn looks for a viewer of the
 * given type under a tab's content widget.
 */
#include "ui/viewers/viewer_tabs.h"

#include "characters/character_store.h"
#include "llm/provider_store.h"
#include "state/app_settings.h"
#include "support/temp_home.h"
#include "ui/settings/settings_view.h"
#include "ui/viewers/filter_menu_button.h"
#include "ui/viewers/history_view.h"
#include "ui/viewers/live_logs_view.h"
#include "ui/viewers/usage_view.h"

#include <gtest/gtest.h>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

namespace {

template <typename View>
View* viewIn(const SettingsView& settings, SettingsTab tab) {
    return settings.tabContent(tab)->findChild<View*>();
}

TEST(ViewerTabs, EachVisitBuildsAFreshViewAndClosingTheWindowKeepsIt) {
    TempHome home;
    AppSettings overlaySettings;
    CharacterStore characters;
    ProviderStore providers;
    SettingsView settings(&overlaySettings, &providers, nullptr, [] {});
    ViewerTabs::install(settings, &characters);
    settings.show();
    // Installing alone creates no viewer; one only appears when its tab is selected.
    EXPECT_EQ(viewIn<LiveLogsView>(settings, SettingsTab::logs), nullptr);

    settings.setSelectedTab(SettingsTab::logs);
    LiveLogsView* logs = viewIn<LiveLogsView>(settings, SettingsTab::logs);
    ASSERT_NE(logs, nullptr);
    EXPECT_TRUE(logs->isVisible());
    auto* levels = logs->findChild<FilterMenuButton*>("levelMenu");
    levels->action(QStringLiteral("ERROR"))->trigger();

    // Hiding and showing the window keeps the view and its filters.
    settings.hide();
    settings.show();
    QTest::qWait(10);
    EXPECT_EQ(viewIn<LiveLogsView>(settings, SettingsTab::logs), logs);
    EXPECT_EQ(levels->selection(), "ERROR");

    settings.setSelectedTab(SettingsTab::history);
    EXPECT_NE(viewIn<HistoryView>(settings, SettingsTab::history), nullptr);
    settings.setSelectedTab(SettingsTab::usage);
    EXPECT_NE(viewIn<UsageView>(settings, SettingsTab::usage), nullptr);
    // The wait lets the history view's removal take effect before its absence is checked.
    QTest::qWait(10);
    EXPECT_EQ(viewIn<HistoryView>(settings, SettingsTab::history), nullptr);

    settings.setSelectedTab(SettingsTab::logs);
    QTest::qWait(10);
    LiveLogsView* again = viewIn<LiveLogsView>(settings, SettingsTab::logs);
    ASSERT_NE(again, nullptr);
    // The returning logs view is new, so its level filter is empty again, and only one logs view
    // is left under the tab.
    EXPECT_FALSE(again->findChild<FilterMenuButton*>("levelMenu")->selection().has_value());
    EXPECT_EQ(settings.tabContent(SettingsTab::logs)->findChildren<LiveLogsView*>().size(), 1);
}

// Minimizing is no new showing: the open viewer keeps its search, filters
// and scroll position.
TEST(ViewerTabs, MinimizingTheWindowKeepsTheOpenView) {
    TempHome home;
    AppSettings overlaySettings;
    CharacterStore characters;
    ProviderStore providers;
    SettingsView settings(&overlaySettings, &providers, nullptr, [] {});
    ViewerTabs::install(settings, &characters);
    settings.show();
    for (const SettingsTab tab : {SettingsTab::logs, SettingsTab::history, SettingsTab::usage}) {
        settings.setSelectedTab(tab);
        // Only direct children are searched, which gives the tab's own viewer. The QPointer turns
        // null if that viewer is deleted, and the check after restoring catches that.
        const QPointer<QWidget> view =
            settings.tabContent(tab)->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_NE(view, nullptr) << SettingsTabs::title(tab).toStdString();
        // Not every viewer has a search field, so the search text is only set and checked where
        // one exists.
        if (auto* search = view->findChild<QLineEdit*>("search"))
            search->setText("kept");

        settings.showMinimized();
        QTest::qWait(10);
        settings.showNormal();
        QTest::qWait(10);

        EXPECT_EQ(settings.tabContent(tab)->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly), view.data())
            << SettingsTabs::title(tab).toStdString();
        ASSERT_NE(view, nullptr) << SettingsTabs::title(tab).toStdString();
        EXPECT_TRUE(view->isVisible()) << SettingsTabs::title(tab).toStdString();
        if (auto* search = view->findChild<QLineEdit*>("search")) {
            EXPECT_EQ(search->text(), "kept");
        }
    }
}

}  // namespace
