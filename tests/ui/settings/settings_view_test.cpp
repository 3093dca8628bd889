#include "ui/settings/settings_view.h"

#include "characters/character_store.h"
#include "llm/provider_store.h"
#include "state/overlay_settings.h"
#include "support/temp_home.h"
#include "ui/settings/tab_button.h"

#include <gtest/gtest.h>

namespace {

// The window over real stores in a home of its own.
class SettingsWindow : public ::testing::Test {
protected:
    TempHome home;
    OverlaySettings settings;
    CharacterStore characters;
    ProviderStore providers;
    SettingsView view{&settings, &characters, &providers, nullptr, [] {}};
};

int selectedButtons(const SettingsView& view) {
    int count = 0;
    for (int i = 0; i < SettingsView::tabTitles.size(); ++i)
        count += view.tabButton(i)->isSelected() ? 1 : 0;
    return count;
}

TEST_F(SettingsWindow, StartsOnGeneral) {
    EXPECT_EQ(SettingsView::tabTitles.size(), 9);
    EXPECT_EQ(view.selectedTab(), 0);
    EXPECT_TRUE(view.tabButton(0)->isSelected());
    EXPECT_EQ(selectedButtons(view), 1);
}

TEST_F(SettingsWindow, ClickingATabShowsItsContent) {
    view.show();
    for (int i = 0; i < SettingsView::tabTitles.size(); ++i) {
        view.tabButton(i)->click();
        view.tabButton(i)->click();
        EXPECT_EQ(view.selectedTab(), i);
        EXPECT_EQ(selectedButtons(view), 1);
        EXPECT_TRUE(view.tabContent(i)->isVisible()) << i;
    }
}

TEST_F(SettingsWindow, OutOfRangeShowsGeneralWithNothingSelected) {
    view.show();
    for (int index : {-1, 9, 42}) {
        view.setSelectedTab(index);
        EXPECT_EQ(selectedButtons(view), 0);
        EXPECT_TRUE(view.tabContent(0)->isVisible());
    }
}

}  // namespace
