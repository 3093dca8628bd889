/*
 * Checks the settings window built over real stores in a temporary home. It starts on the general
 * tab and keeps exactly one tab button selected as tabs are clicked. A tab outside the range shows
 * the general content with no button selected. The tab bar keeps its geometry whichever tab is
 * selected. On the overlay page, the wheel scrolls the page past an unfocused slider.
 */
#include "ui/settings/settings_view.h"

#include "llm/provider_store.h"
#include "state/app_settings.h"
#include "support/temp_home.h"
#include "support/wait_until.h"
#include "support/wheel.h"
#include "ui/settings/tab_button.h"

#include <QCoreApplication>
#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>

#include <gtest/gtest.h>

namespace {

// The window over real stores in a home of its own.
class SettingsWindow : public ::testing::Test {
protected:
    // Declared first, so the stores below are built after the temporary home is in place and
    // destroyed before it, because members are constructed in declaration order.
    TempHome home;
    AppSettings settings;
    ProviderStore providers;
    SettingsView view{&settings, &providers, nullptr, [] {}};
};

// Walks up the parent chain to the nearest scroll area and returns its vertical bar. A control
// outside any scroll area records a non-fatal failure and yields null, which callers stop on with
// ASSERT_NE.
QScrollBar* pageScrollBar(QWidget* control) {
    for (QWidget* above = control->parentWidget(); above; above = above->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(above))
            return area->verticalScrollBar();
    }
    ADD_FAILURE() << "not inside a scrolling page";
    return nullptr;
}

int selectedButtons(const SettingsView& view) {
    int count = 0;
    for (SettingsTab tab : SettingsTabs::all)
        count += view.tabButton(tab)->isSelected() ? 1 : 0;
    return count;
}

TEST_F(SettingsWindow, StartsOnGeneral) {
    EXPECT_EQ(SettingsTabs::all.size(), 9u);
    EXPECT_EQ(view.selectedTab(), SettingsTab::general);
    EXPECT_TRUE(view.tabButton(SettingsTab::general)->isSelected());
    EXPECT_EQ(selectedButtons(view), 1);
}

TEST_F(SettingsWindow, ClickingATabShowsItsContent) {
    view.show();
    for (SettingsTab tab : SettingsTabs::all) {
        // The second click lands on a tab that is already selected, and it must leave that tab
        // selected rather than toggle it off.
        view.tabButton(tab)->click();
        view.tabButton(tab)->click();
        EXPECT_EQ(view.selectedTab(), tab);
        EXPECT_EQ(selectedButtons(view), 1);
        EXPECT_TRUE(view.tabContent(tab)->isVisible()) << SettingsTabs::title(tab).toStdString();
    }
}

TEST_F(SettingsWindow, OutOfRangeShowsGeneralWithNothingSelected) {
    view.show();
    // -1 lies below the first tab, 9 is one past the last of the nine, and 42 is far out. Each
    // must leave every button unselected yet still show the general content.
    for (int index : {-1, 9, 42}) {
        view.setSelectedTab(SettingsTab(index));
        EXPECT_EQ(selectedButtons(view), 0);
        EXPECT_TRUE(view.tabContent(SettingsTab::general)->isVisible());
    }
}

// The selected tab's bold label fits in the room every tab keeps for it, so
// the bar stays still as the selection moves.
TEST_F(SettingsWindow, TheTabBarStaysStillWhenTheSelectionMoves) {
    view.resize(900, 600);
    view.show();
    QList<QRect> first;
    for (SettingsTab tab : SettingsTabs::all)
        first.append(view.tabButton(tab)->geometry());
    for (int selected = 0; selected < int(SettingsTabs::all.size()); ++selected) {
        view.tabButton(SettingsTabs::all[selected])->click();
        // Lets pending layout work run, so a change in label width would show up in the geometry
        // compared next.
        QCoreApplication::processEvents();
        for (int i = 0; i < int(SettingsTabs::all.size()); ++i)
            EXPECT_EQ(view.tabButton(SettingsTabs::all[i])->geometry(), first[i])
                << "tab " << i << " with tab " << selected << " selected";
        const QString dir = qEnvironmentVariable("ZUV_SCREENSHOT_DIR");
        if (!dir.isEmpty() && selected <= 1) {
            QWidget* bar = view.tabButton(SettingsTab::general)->parentWidget();
            bar->grab().save(QDir(dir).filePath(QStringLiteral("tab-bar-%1.png").arg(selected)));
        }
    }
}

// The long tabs scroll past their controls under the wheel.
TEST_F(SettingsWindow, TheWheelScrollsTheOverlayTabPastItsSliders) {
    view.setSelectedTab(SettingsTab::overlay);
    view.resize(760, 500);
    view.show();
    auto* slider = view.findChild<QWidget*>(QStringLiteral("horizontalOffset"))->findChild<QSlider*>();
    ASSERT_NE(slider, nullptr);
    QScrollBar* page = pageScrollBar(slider);
    ASSERT_NE(page, nullptr);
    // The page gets a nonzero range only once layout settles after show. Without this wait, the
    // scroll check below could not pass.
    ASSERT_TRUE(waitUntil([page] { return page->maximum() > 0; }));

    // Without focus, the wheel must leave the offset at its starting 0 and scroll the page
    // instead.
    turnWheel(slider);
    EXPECT_EQ(settings.horizontalOffset(), 0);
    EXPECT_GT(page->value(), 0);

    giveFocus(slider);
    turnWheel(slider);
    EXPECT_NE(settings.horizontalOffset(), 0);
}

}  // namespace
