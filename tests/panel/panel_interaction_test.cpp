#include "panel/panel_interaction.h"

#include "overlay/notch_overlay_view_model.h"
#include "panel/notch_panel_controller.h"
#include "platform/notch_panel_window.h"
#include "state/app_settings.h"
#include "state/log_store.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const QString kRepositioned = QStringLiteral("Lid opened — panel repositioned to built-in display");

// The panel as its interaction rules drive it, over a real overlay state, on
// a screen without a built-in display (the lid never counts as closed).
struct PanelInteractionTest : ::testing::Test {
    void SetUp() override {
        LogStore::shared()->setEntries({});
        interaction.setPanelController(&panel);
    }

    static bool logged(const QString& message) {
        const QList<LogEntry> entries = LogStore::shared()->entries();
        return std::any_of(entries.begin(), entries.end(), [&](const LogEntry& e) { return e.message == message; });
    }

    TempHome home;
    AppSettings settings;
    NotchOverlayViewModel viewModel;
    NotchPanelController panel{&viewModel, &settings};
    PanelInteraction interaction{&viewModel, &settings};
};

// Clicks taken before the sleep are given back unless a card still waits.
TEST_F(PanelInteractionTest, AfterAWakeOnlyAWaitingCardKeepsThePanelClickable) {
    panel.enableInteraction(false, 300);
    interaction.didWake();
    EXPECT_TRUE(panel.window()->isClickThrough()) << "nothing waits for the user";

    viewModel.openCompose(nullptr, QStringLiteral("Zuv"));
    interaction.didWake();
    EXPECT_FALSE(panel.window()->isClickThrough()) << "the compose card waits";
}

TEST_F(PanelInteractionTest, ADisplayChangeWithTheLidOpenKeepsTheCardAsClickableAsBefore) {
    interaction.displayConfigurationChanged();
    EXPECT_TRUE(panel.window()->isClickThrough());
    EXPECT_TRUE(logged(kRepositioned));

    viewModel.openCompose(nullptr, QStringLiteral("Zuv"));
    interaction.displayConfigurationChanged();
    EXPECT_FALSE(panel.window()->isClickThrough());
}

}  // namespace
