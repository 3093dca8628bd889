/*
 * Tests the root view that picks which notch card to show from the overlay state and then places
 * it. Each test builds a CardScene and drives the view model through its own calls: apply,
 * applyChat, startGame, openCompose and toggleMinimize. It then checks the static
 * ContentView::select choice, the card the view shows, its position and visible region, the
 * interactive height the view reports back to the model, and the shadow cache. Cards come and go
 * through animations, so most checks wait with waitUntil or QTest::qWait.
 */
#include "card_scene.h"

#include "cards/chat_notch_card.h"
#include "cards/compose_notch_card.h"
#include "cards/minimized_notch_strip.h"
#include "cards/notification_card.h"
#include "games/game_view_model.h"
#include "support/wait_until.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

using Kind = ContentView::CardKind;

// One row of the precedence table: which overlay flags to set and which card kind must win.
struct SelectionCase {
    const char* name;
    bool minimized, compose, game, chat, expanded;
    Kind shown;
};

class CardSelection : public ::testing::TestWithParam<SelectionCase> {};

// Drives the overlay state through its own operations into the flags of a
// case; a game needs a game model, a chat a chat card, expanded a card.
TEST_P(CardSelection, FirstRowThatHoldsDecides) {
    const SelectionCase c = GetParam();
    CardScene scene;
    GameViewModel game;
    // A one-way notification makes the expanded case; the later steps stack the other flags on top
    // of it.
    if (c.expanded)
        scene.viewModel.apply(overlayRequest("A", "b"), 0, 0.5);
    if (c.chat)
        scene.viewModel.applyChat(chatRequest("q"), [](const QString&) {});
    if (c.game)
        scene.viewModel.startGame(&game);
    if (c.chat && c.game)
        scene.viewModel.applyChat(chatRequest("q"), [](const QString&) {});
    if (c.compose)
        scene.viewModel.openCompose(nullptr, "Zuv");
    if (c.minimized)
        scene.viewModel.minimizedStrip()->toggleMinimize();
    // select is checked on the model alone first; the view is checked after 20 ms, once its own
    // update has run.
    EXPECT_EQ(ContentView::select(scene.viewModel), c.shown) << c.name;
    QTest::qWait(20);
    EXPECT_EQ(scene.view.currentKind(), c.shown) << c.name;
}

// From the rows, the strip outranks compose and compose outranks chat.
INSTANTIATE_TEST_SUITE_P(
    ContentView, CardSelection,
    ::testing::Values(SelectionCase{"nothing", false, false, false, false, false, Kind::None},
                      SelectionCase{"strip over compose", true, true, false, false, false, Kind::MinimizedStrip},
                      SelectionCase{"compose over chat", false, true, false, true, false, Kind::Compose},
                      SelectionCase{"game", false, false, true, false, false, Kind::Game},
                      SelectionCase{"chat", false, false, false, true, false, Kind::Chat},
                      SelectionCase{"notification", false, false, false, false, true, Kind::Notification}),
    [](const auto& info) {
        // Test names are the row index, with none in front for the empty row: none0, 1, 2 and so
        // on.
        return std::string(info.param.shown == Kind::None ? "none" : "") + std::to_string(info.index);
    });

TEST(ContentView, GameFlagWithoutItsModelFallsThroughToTheChat) {
    CardScene scene;
    {
        // The game model is destroyed at the end of this block, which leaves the game flag without
        // a model.
        GameViewModel game;
        scene.viewModel.startGame(&game);
    }
    scene.viewModel.openCompose(nullptr, "");
    // Submitting closes compose again, so it no longer outranks the chat.
    scene.viewModel.compose()->submitCompose("x", {});
    scene.viewModel.applyChat(chatRequest("q"), [](const QString&) {});
    EXPECT_EQ(ContentView::select(scene.viewModel), Kind::Chat);
}

TEST(ContentView, ReportsTheInteractiveCardsHeightOnScreen) {
    CardScene scene;
    scene.settings.setSmallMode(true);
    scene.viewModel.applyChat(chatRequest("q"), [](const QString&) {});
    auto* chat = scene.waitForCard<ChatNotchCard>();
    ASSERT_TRUE(chat);
    EXPECT_GT(scene.viewModel.interactiveCardHeight(), 10);
    // Small mode scales the card by 0.515, so its height on screen is its layout height times
    // that.
    EXPECT_DOUBLE_EQ(scene.viewModel.interactiveCardHeight(), chat->layoutSize().height() * 0.515);
    ASSERT_TRUE(waitUntil([&] { return chat->showInput(); }, 3000));
    EXPECT_DOUBLE_EQ(scene.viewModel.interactiveCardHeight(), chat->layoutSize().height() * 0.515)
        << "follows the card as it grows";

    scene.viewModel.chat()->submitChatAnswer("", {});
    scene.viewModel.apply(overlayRequest("A", "b"), 0, 0.5);
    ASSERT_TRUE(scene.waitForCard<NotificationCard>());
    EXPECT_EQ(scene.viewModel.interactiveCardHeight(), 0) << "a notification card reports nothing";
}

TEST(ContentView, StripSizeOnScreen) {
    const struct {
        bool small;
        double notchWidth;
        double width;
        double height;
    } cases[] = {{false, 185, 185, 82}, {true, 185, 185, 38 + 44 * 0.515}, {false, 100, 120, 82}};
    // Small mode gives 38 + 44 × 0.515 ≈ 60.66 points; a notch of 100 still gets a strip 120 wide.
    for (const auto& c : cases) {
        CardScene scene;
        scene.settings.setSmallMode(c.small);
        scene.settings.setNotchVisualWidth(c.notchWidth);
        scene.viewModel.openCompose(nullptr, "");
        scene.viewModel.minimizedStrip()->toggleMinimize();
        auto* strip = scene.waitForCard<MinimizedNotchStrip>();
        ASSERT_TRUE(strip);
        EXPECT_NEAR(strip->screenWidth(), c.width, 1e-9) << c.notchWidth;
        EXPECT_NEAR(strip->screenHeight(), c.height, 1e-9);
        EXPECT_NEAR(scene.viewModel.interactiveCardHeight(), c.height, 1e-9);
        ASSERT_TRUE(waitUntil([&] { return strip->pos().y() == 0; }, 2000));
        // The view is 1000 wide, so its centre is at 500.
        EXPECT_NEAR(strip->x() + strip->width() / 2.0, 500, 1) << "centred under the notch";
    }
}

TEST(ContentView, CardsHangFromTheTopCentreShiftedByTheOffset) {
    CardScene scene;
    scene.settings.setHorizontalOffset(-30);
    scene.viewModel.openCompose(nullptr, "");
    auto* compose = scene.waitForCard<ComposeNotchCard>();
    ASSERT_TRUE(compose);
    EXPECT_LT(compose->y(), 0) << "slides down out of the top edge";
    ASSERT_TRUE(waitUntil([&] { return compose->y() == 0; }, 2000));
    // With an offset of -30 the left edge lands at 290: centre 500, less 180, less 30.
    EXPECT_EQ(compose->x(), 500 - 180 - 30);
    // The visible region covers only the card, so a point at x 100 near the top lies outside it.
    EXPECT_TRUE(scene.view.visibleRegion().contains(QPoint(500 - 30, 5)));
    EXPECT_FALSE(scene.view.visibleRegion().contains(QPoint(100, 5)));
}

// The settings the root view itself reads: the offset moves the card, the
// corner radius reshapes what is painted, small mode rebuilds the card.
TEST(ContentView, TheCardOnShowFollowsOffsetCornersAndScale) {
    CardScene scene;
    scene.viewModel.openCompose(nullptr, "");
    auto* compose = scene.waitForCard<ComposeNotchCard>();
    ASSERT_TRUE(compose);
    ASSERT_TRUE(waitUntil([&] { return compose->y() == 0; }, 2000));

    scene.settings.setHorizontalOffset(40);
    // An offset of 40 moves the left edge to 360.
    EXPECT_TRUE(waitUntil([&] { return compose->x() == 500 - 180 + 40; }, 1000));

    const QRegion rounded = scene.view.visibleRegion();
    scene.settings.setCornerRadius(scene.settings.cornerRadius() + 20);
    EXPECT_TRUE(waitUntil([&] { return scene.view.visibleRegion() != rounded; }, 1000));

    // A QPointer, so the old card can be deleted while the wait still compares against it.
    QPointer<ComposeNotchCard> fullSize = compose;
    scene.settings.setSmallMode(true);
    ASSERT_TRUE(waitUntil([&] { return scene.card<ComposeNotchCard>() != fullSize.data(); }, 1000));
    EXPECT_DOUBLE_EQ(scene.card<ComposeNotchCard>()->scale(), 0.515);
}

TEST(ContentView, AOneWayCardMakingRoomForAChatLeavesQuickly) {
    CardScene scene;
    scene.viewModel.apply(overlayRequest("A", "b"), 0, 0.5);
    QPointer<NotificationCard> notification = scene.waitForCard<NotificationCard>();
    ASSERT_TRUE(notification);
    // Lets the notification settle on screen before the chat pushes it out.
    QTest::qWait(500);
    scene.viewModel.applyChat(chatRequest("q"), [](const QString&) {});
    // It must be gone within 260 ms, which only the short exit fits.
    EXPECT_TRUE(waitUntil([&] { return notification.isNull(); }, 260)) << "0.15 s, not 0.35 s";

    scene.viewModel.chat()->submitChatAnswer("", {});
    QPointer<QWidget> chat = scene.view.currentCard();
    // At 250 ms the answered chat is still there; within 500 ms more it is gone and nothing stays
    // visible.
    QTest::qWait(250);
    EXPECT_FALSE(chat.isNull()) << "an answered chat slides away over 0.35 s";
    EXPECT_TRUE(waitUntil([&] { return chat.isNull(); }, 500));
    EXPECT_TRUE(scene.view.visibleRegion().isEmpty());
}

TEST(ContentView, GameCardComesFromTheFactory) {
    CardScene scene;
    GameViewModel game;
    GameViewModel* given = nullptr;
    double givenScale = 0;
    // The factory gets the game model, the settings, the card scale and the parent, and returns
    // the widget to show.
    scene.view.setGameCardFactory([&](GameViewModel* vm, AppSettings*, double scale, QWidget* parent) {
        given = vm;
        givenScale = scale;
        auto* card = new QWidget(parent);
        card->resize(660, 300);
        return card;
    });
    scene.settings.setSmallMode(true);
    scene.viewModel.startGame(&game);
    ASSERT_TRUE(waitUntil([&] { return scene.view.currentKind() == Kind::Game; }, 1000));
    EXPECT_EQ(given, &game);
    EXPECT_DOUBLE_EQ(givenScale, 0.515);
    // The reported height is the factory widget's own 300, with no scaling applied.
    EXPECT_DOUBLE_EQ(scene.viewModel.interactiveCardHeight(), 300);
}

}  // namespace

namespace {

// A card that grows as it animates leaves a shadow for every frame; a chat
// card of a thousand answers was once tens of thousands of pixels tall. No
// shadow is kept once no card shows.
TEST(ContentView, ShadowsAreLetGoOnceNoCardShows) {
    CardScene scene;
    scene.view.setShadowsVisible(true);
    // A thousand answers make the chat card grow tall over many frames, each frame leaving a
    // shadow in the cache.
    QStringList answers;
    for (int i = 0; i < 1000; ++i)
        answers.append(QString("answer %1").arg(i));
    scene.viewModel.applyChat(chatRequest("Pick one", answers), [](const QString&) {});
    auto* card = scene.waitForCard<ChatNotchCard>();
    ASSERT_TRUE(card);
    ASSERT_TRUE(waitUntil([&] { return card->showInput(); }, 10000));
    EXPECT_GT(scene.view.shadowCache().bytes(), 0);
    scene.viewModel.clear();
    // Clearing the overlay removes the card, and the cache must then empty within 3 s.
    EXPECT_TRUE(waitUntil([&] { return scene.view.shadowCache().bytes() == 0; }, 3000));
}

}  // namespace
