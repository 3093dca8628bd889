/*
 * Tests NotchPanelController at two levels. First come the static geometry helpers, checked as
 * pure numbers; then a live controller over a real NotchOverlayViewModel and AppSettings in a
 * temporary home. Interactive and minimized frames add 20 to the content height, and each frame is
 * centred on the screen's top edge. The live tests check that disabling goes click-through at once
 * while the idle frame returns later. They also check that one-way cards get the idle frame before
 * they are drawn, and that the window shows only while a card is drawn.
 */
#include "panel/notch_panel_controller.h"
#include "cards/content_view.h"
#include "games/game_view_model.h"
#include "overlay/notch_overlay_view_model.h"
#include "platform/notch_panel_window.h"
#include "state/app_settings.h"
#include "support/temp_home.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <optional>

namespace {

TEST(NotchPanelGeometry, InteractiveSizes) {
    const struct {
        bool small;
        double contentHeight;
        double width;
        double height;
    } cases[] = {{false, 0, 740, 850}, {false, 10, 740, 850}, {false, 10.5, 740, 30.5}, {true, 300, 419.9, 320}};
    for (const auto& c : cases) {
        EXPECT_NEAR(NotchPanelController::interactiveWidth(c.small), c.width, 1e-9);
        EXPECT_DOUBLE_EQ(NotchPanelController::interactiveHeight(c.contentHeight), c.height) << c.contentHeight;
    }
    // The minimized width is the strip width raised to at least 120, plus 40: 185 gives 225, and
    // 100 gives 160.
    EXPECT_DOUBLE_EQ(NotchPanelController::minimizedWidth(185), 225) << "the strip stays whole in small mode";
    EXPECT_DOUBLE_EQ(NotchPanelController::minimizedWidth(100), 160) << "the strip is never below 120";
}

TEST(NotchPanelGeometry, FramesHangFromTheTopCentreOfTheScreen) {
    // The left edge is the screen's horizontal centre minus half the width: 0 + 960 − 500 = 460.
    // The top is taken from the screen, which is 100 on the second screen.
    EXPECT_EQ(NotchPanelController::frameOn(QRect(0, 0, 1920, 1080), 1000, 850), QRectF(460, 0, 1000, 850));
    EXPECT_EQ(NotchPanelController::frameOn(QRect(1920, 100, 2560, 1440), 419.9, 320),
              QRectF(1920 + 1280 - 209.95, 100, 419.9, 320));
}

struct PanelTest : ::testing::Test {
    TempHome home;
    AppSettings settings;
    NotchOverlayViewModel viewModel;
    NotchPanelController panel{&viewModel, &settings};

    QRect screen() const { return QGuiApplication::primaryScreen()->geometry(); }
    // toRect turns the fractional frame into integers so it can be compared with the window's
    // geometry.
    QRect expected(int width, int height) const {
        return NotchPanelController::frameOn(screen(), width, height).toRect();
    }
};

TEST_F(PanelTest, StartsIdleAndClickThrough) {
    EXPECT_EQ(panel.window()->geometry(), expected(1000, 850));
    EXPECT_TRUE(panel.window()->isClickThrough());
    EXPECT_FALSE(panel.isInteractive());
}

TEST_F(PanelTest, DisableRestoresTheIdleFrameUnlessReEnabledMeanwhile) {
    panel.enableInteraction(false, 300);
    EXPECT_EQ(panel.window()->geometry(), expected(740, 320));
    EXPECT_FALSE(panel.window()->isClickThrough());

    panel.disableInteraction();
    EXPECT_TRUE(panel.window()->isClickThrough()) << "click-through at once";
    EXPECT_EQ(panel.window()->geometry(), expected(740, 320)) << "the frame waits";
    QTest::qWait(200);
    // The re-enable arrives while the first disable's delayed restore may still be pending. After
    // waiting out that delay, the frame must still be the new 740 × 420, not the idle one.
    panel.enableInteraction(false, 400);
    QTest::qWait(400);
    EXPECT_EQ(panel.window()->geometry(), expected(740, 420)) << "the stale restore was skipped";
    EXPECT_FALSE(panel.window()->isClickThrough());

    panel.disableInteraction();
    panel.disableInteraction();
    ASSERT_TRUE(waitUntil([&] { return panel.window()->geometry() == expected(1000, 850); }, 1000));
    EXPECT_FALSE(panel.isInteractive());
}

TEST_F(PanelTest, ReplacingKeepsAnOpenCardClickableAtItsSize) {
    // A strip of 185 gives a width of 225, and content of 82 gives a height of 102. showPanel must
    // not reset this open card to the idle frame or make it click-through.
    panel.enableMinimizedInteraction(185, true, 82);
    EXPECT_EQ(panel.window()->geometry(), expected(225, 102));
    panel.showPanel();
    EXPECT_EQ(panel.window()->geometry(), expected(225, 102));
    EXPECT_FALSE(panel.window()->isClickThrough());
}

TEST_F(PanelTest, AOneWayCardReplacingAChatOrAGameGetsTheIdleFrameAtOnce) {
    GameViewModel game;
    // Each opens its interactive card so that replacing it makes the panel
    // click-through, as the app's handlers do.
    const std::function<void()> opens[] = {
        [&] {
            ChatCardRequest chat;
            chat.message = "Dinner?";
            viewModel.applyChat(chat, [&](const QString&) { panel.disableInteraction(); });
        },
        [&] {
            game.completionHandler = [&](const GameResult&) { panel.disableInteraction(); };
            game.startSnake("Zuv", "#4ADE80", {});
            viewModel.startGame(&game);
        },
    };
    // The frame is read the moment the card changes, so the delayed restore
    // of a plain disable cannot have run yet, however slow the machine.
    std::optional<QRect> frameWhenTheCardCame;
    // Only the first Notification change after each reset is recorded, so later changes in the
    // same round cannot overwrite the frame being judged.
    QObject::connect(panel.contentView(), &ContentView::currentCardChanged, [&](ContentView::CardKind kind) {
        if (!frameWhenTheCardCame && kind == ContentView::CardKind::Notification)
            frameWhenTheCardCame = panel.window()->geometry();
    });
    for (const auto& open : opens) {
        open();
        panel.enableInteraction(false, 300);
        ASSERT_EQ(panel.window()->geometry(), expected(740, 320));

        frameWhenTheCardCame.reset();
        OneWayCardRequest card;
        card.message = "Done.";
        // The frame must already be the idle 1000 × 850 when the notification card is reported.
        // clear() then resets the overlay before the next round.
        viewModel.apply(card, 5, 0.5);
        ASSERT_TRUE(waitUntil([&] { return frameWhenTheCardCame.has_value(); }, 1000));
        EXPECT_EQ(*frameWhenTheCardCame, expected(1000, 850)) << "room for the card before it is drawn";
        EXPECT_TRUE(panel.window()->isClickThrough());
        viewModel.clear();
    }
}

TEST_F(PanelTest, WindowShowsOnlyWhileACardIsDrawn) {
    panel.showPanel();
    EXPECT_FALSE(panel.window()->isVisible()) << "nothing to draw";
    viewModel.openCompose(nullptr, "Zuv");
    ASSERT_TRUE(waitUntil([&] { return panel.window()->isVisible(); }, 1000));
    EXPECT_FALSE(panel.window()->visibleRegion().isEmpty());
    viewModel.compose()->cancelCompose();
    ASSERT_TRUE(waitUntil([&] { return !panel.window()->isVisible(); }, 1000));
}

}  // namespace
