#include "ui/viewers/viewer_tabs.h"

#include "characters/character_store.h"
#include "llm/provider_store.h"
#include "state/overlay_settings.h"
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

constexpr int kLogs = 5;
constexpr int kHistory = 6;
constexpr int kUsage = 7;

template <typename View>
View* viewIn(const SettingsView& settings, int tab) {
    return settings.tabContent(tab)->findChild<View*>();
}

TEST(ViewerTabs, EachVisitBuildsAFreshViewAndClosingTheWindowKeepsIt) {
    TempHome home;
    OverlaySettings overlaySettings;
    CharacterStore characters;
    ProviderStore providers;
    SettingsView settings(&overlaySettings, &characters, &providers, nullptr, [] {});
    ViewerTabs::install(settings, &characters);
    settings.show();
    EXPECT_EQ(viewIn<LiveLogsView>(settings, kLogs), nullptr);

    settings.setSelectedTab(kLogs);
    LiveLogsView* logs = viewIn<LiveLogsView>(settings, kLogs);
    ASSERT_NE(logs, nullptr);
    EXPECT_TRUE(logs->isVisible());
    auto* levels = logs->findChild<FilterMenuButton*>("levelMenu");
    levels->action(QStringLiteral("ERROR"))->trigger();

    // Hiding and showing the window keeps the view and its filters.
    settings.hide();
    settings.show();
    QTest::qWait(10);
    EXPECT_EQ(viewIn<LiveLogsView>(settings, kLogs), logs);
    EXPECT_EQ(levels->selection(), "ERROR");

    settings.setSelectedTab(kHistory);
    EXPECT_NE(viewIn<HistoryView>(settings, kHistory), nullptr);
    settings.setSelectedTab(kUsage);
    EXPECT_NE(viewIn<UsageView>(settings, kUsage), nullptr);
    QTest::qWait(10);
    EXPECT_EQ(viewIn<HistoryView>(settings, kHistory), nullptr);

    settings.setSelectedTab(kLogs);
    QTest::qWait(10);
    LiveLogsView* again = viewIn<LiveLogsView>(settings, kLogs);
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->findChild<FilterMenuButton*>("levelMenu")->selection().has_value());
    EXPECT_EQ(settings.tabContent(kLogs)->findChildren<LiveLogsView*>().size(), 1);
}

// Minimizing is no new showing: the open viewer keeps its search, filters
// and scroll position.
TEST(ViewerTabs, MinimizingTheWindowKeepsTheOpenView) {
    TempHome home;
    OverlaySettings overlaySettings;
    CharacterStore characters;
    ProviderStore providers;
    SettingsView settings(&overlaySettings, &characters, &providers, nullptr, [] {});
    ViewerTabs::install(settings, &characters);
    settings.show();
    for (const int tab : {kLogs, kHistory, kUsage}) {
        settings.setSelectedTab(tab);
        const QPointer<QWidget> view =
            settings.tabContent(tab)->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_NE(view, nullptr) << tab;
        if (auto* search = view->findChild<QLineEdit*>("search"))
            search->setText("kept");

        settings.showMinimized();
        QTest::qWait(10);
        settings.showNormal();
        QTest::qWait(10);

        EXPECT_EQ(settings.tabContent(tab)->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly), view.data())
            << tab;
        ASSERT_NE(view, nullptr) << tab;
        EXPECT_TRUE(view->isVisible()) << tab;
        if (auto* search = view->findChild<QLineEdit*>("search")) {
            EXPECT_EQ(search->text(), "kept");
        }
    }
}

}  // namespace
