#include "overlay_state_test.h"

#include "state/app_settings.h"

#include <gtest/gtest.h>
#include <QTest>

namespace {

using NotchOverlayViewModelTest = OverlayStateTest;

TEST_F(NotchOverlayViewModelTest, StartupAndTestCardsCancelTheTimerButLeaveInteractiveCards) {
    AppSettings settings;
    settings.setAppearanceDuration(0);
    settings.setTestName("Tester");
    settings.setTestNameColorHex("#112233");
    viewModel.openCompose(recorder("compose"), "Zuv");
    viewModel.applyChat(question("pending?"), recorder("chat"));

    viewModel.showTestCard(0, settings);
    ASSERT_TRUE(viewModel.notification()->currentCard());
    EXPECT_EQ(viewModel.notification()->currentCard()->name, "Tester");
    EXPECT_EQ(viewModel.notification()->currentCard()->accentColor, QColor("#112233"));
    EXPECT_EQ(viewModel.notification()->currentCard()->nameColor, QColor("#112233"));
    EXPECT_EQ(viewModel.notification()->currentCard()->message, settings.testMessage());
    EXPECT_TRUE(viewModel.notification()->isExpanded());

    viewModel.showStartupCard(settings);
    EXPECT_EQ(viewModel.notification()->currentCard()->name, "Zuv");
    EXPECT_EQ(viewModel.notification()->currentCard()->message, "Systems online.\nAwaiting orders.");
    viewModel.notification()->sequenceDidComplete();
    EXPECT_FALSE(viewModel.notification()->isCollapseScheduled());

    EXPECT_TRUE(viewModel.chat()->isChatActive());
    EXPECT_TRUE(viewModel.compose()->isComposeActive());
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(NotchOverlayViewModelTest, ApplyEndsChatComposeAndGameInThatOrder) {
    AppSettings settings;
    startTicTacToe();
    viewModel.openCompose(nullptr, "Zuv");
    // The test chat is the one chat that leaves a running game alone.
    viewModel.showTestChat(settings, recorder("chat"));
    viewModel.compose()->addComposeHandler(recorder("listen1"));
    viewModel.compose()->addComposeHandler(recorder("listen2"));
    viewModel.minimizedStrip()->toggleMinimize();

    viewModel.apply(card("news"), 1, 0.5);

    EXPECT_EQ(
        events,
        (QStringList{"chat:", "listen1:", "listen2:", "game:" + GameResult::ticTacToe(std::nullopt).description()}));
    EXPECT_FALSE(viewModel.game()->isGameActive());
    EXPECT_EQ(viewModel.game()->gameViewModel(), nullptr);
    EXPECT_FALSE(viewModel.minimizedStrip()->isMinimized());
    EXPECT_FALSE(viewModel.compose()->isComposeActive());
    EXPECT_EQ(viewModel.compose()->composeHandlerCount(), 0);
}

TEST_F(NotchOverlayViewModelTest, APendingChatIsAnsweredEmptyWhenAOneWayCardArrives) {
    viewModel.applyChat(question("q"), recorder("chat"));
    viewModel.chat()->setChatDraftText("typing");
    viewModel.chat()->setLastChatImages({"old"});
    viewModel.compose()->addComposeHandler(recorder("listen"));

    viewModel.apply(card("news"), 1, 0.5);

    // No compose card was open: the listener waits for the next one.
    EXPECT_EQ(events, QStringList{"chat:"});
    EXPECT_EQ(viewModel.compose()->composeHandlerCount(), 1);
    EXPECT_FALSE(viewModel.chat()->isChatActive());
    EXPECT_FALSE(viewModel.chat()->chatCard());
    EXPECT_TRUE(viewModel.chat()->lastChatImages().isEmpty());
    EXPECT_TRUE(viewModel.chat()->chatDraftText().isEmpty());
}

TEST_F(NotchOverlayViewModelTest, ClearRemovesEverythingAndAnswersWaitingHandlers) {
    viewModel.clear();
    EXPECT_TRUE(events.isEmpty());

    // With no compose card open as with one, a clear releases every listener.
    viewModel.compose()->addComposeHandler(recorder("listen"));
    viewModel.clear();
    EXPECT_EQ(events, QStringList{"listen:"});
    EXPECT_EQ(viewModel.compose()->composeHandlerCount(), 0);
    viewModel.openCompose(recorder("compose"), "Zuv");
    viewModel.clear();
    EXPECT_EQ(events, (QStringList{"listen:", "compose:"}));
    EXPECT_FALSE(viewModel.compose()->isComposeActive());

    events.clear();
    viewModel.apply(card("shown"), 1, 0.5);
    viewModel.notification()->sequenceDidComplete();
    viewModel.applyChat(question("q"), recorder("chat"));
    viewModel.compose()->addComposeHandler(recorder("listen"));
    viewModel.clear();
    EXPECT_EQ(events, (QStringList{"chat:", "listen:"}));
    EXPECT_FALSE(viewModel.notification()->currentCard());
    EXPECT_FALSE(viewModel.notification()->isExpanded());
    EXPECT_FALSE(viewModel.chat()->isChatActive());
    EXPECT_FALSE(viewModel.notification()->isCollapseScheduled());
}

// A streamed text belongs to the card it was started for: whatever shows
// next, from any source, neither shows it nor keeps it alive.
TEST_F(NotchOverlayViewModelTest, AStreamEndsWithItsCardAndNeverReachesAnother) {
    AppSettings settings;
    const std::pair<const char*, std::function<void()>> nextCards[] = {
        {"api card", [&] { viewModel.apply(card("Build done"), 1, 0.5); }},
        {"startup card", [&] { viewModel.showStartupCard(settings); }},
        {"test card", [&] { viewModel.showTestCard(1, settings); }},
        {"chat", [&] { viewModel.applyChat(question("q"), recorder("chat")); }},
        {"compose", [&] { viewModel.openCompose(recorder("compose"), "Zuv"); }},
        {"game", [&] { startTicTacToe(); }},
        {"clear", [&] { viewModel.clear(); }},
    };
    for (const auto& [name, showNext] : nextCards) {
        SCOPED_TRACE(name);
        viewModel.clear();
        viewModel.apply(card(""), 1, 0.5);
        const QUuid streamed = viewModel.notification()->currentCard()->id;
        viewModel.notification()->setStreamingOverlayMessage(QString("Half a thou"));
        EXPECT_EQ(viewModel.notification()->streamingOverlayMessage(streamed), "Half a thou");

        showNext();
        EXPECT_EQ(viewModel.notification()->streamingOverlayMessage(), std::nullopt);
        EXPECT_EQ(viewModel.notification()->streamingOverlayMessage(streamed), std::nullopt);
        viewModel.notification()->setStreamingOverlayMessage(QString("late"));
        viewModel.notification()->finishStreamingMessage(streamed);
        if (viewModel.notification()->currentCard())
            EXPECT_EQ(viewModel.notification()->streamingOverlayMessage(viewModel.notification()->currentCard()->id),
                      "late")
                << "finishing a gone card's stream leaves the current card's alone";
        else
            EXPECT_EQ(viewModel.notification()->streamingOverlayMessage(), std::nullopt)
                << "no card, nothing to stream into";
    }
}

TEST_F(NotchOverlayViewModelTest, ChangesCarryTheirAnimation) {
    QList<OverlayAnimation> expandedAnimations;
    QList<OverlayAnimation> minimizedAnimations;
    QObject::connect(viewModel.notification(), &NotificationCardModel::isExpandedChanged,
                     [&] { expandedAnimations << viewModel.notification()->currentAnimation(); });
    QObject::connect(viewModel.minimizedStrip(), &MinimizedStripModel::isMinimizedChanged,
                     [&] { minimizedAnimations << viewModel.minimizedStrip()->currentAnimation(); });

    viewModel.apply(card("a"), 1, 0.5);
    viewModel.notification()->collapse();
    viewModel.apply(card("b"), 1, 0.5);
    viewModel.openCompose(nullptr, "Zuv");
    viewModel.minimizedStrip()->toggleMinimize();
    viewModel.apply(card("c"), 1, 0.5);

    EXPECT_EQ(expandedAnimations,
              (QList<OverlayAnimation>{OverlayAnimation::show(), OverlayAnimation::hide(), OverlayAnimation::show(),
                                       OverlayAnimation::quickHide(), OverlayAnimation::show()}));
    EXPECT_EQ(minimizedAnimations, (QList<OverlayAnimation>{OverlayAnimation::minimize(), OverlayAnimation::none()}));
    EXPECT_EQ(viewModel.notification()->currentAnimation(), OverlayAnimation::none());
    EXPECT_EQ(viewModel.minimizedStrip()->currentAnimation(), OverlayAnimation::none());
}

TEST_F(NotchOverlayViewModelTest, TestChatOffersThreeAnswersAndLeavesGameAndCompose) {
    AppSettings settings;
    startTicTacToe();
    viewModel.openCompose(recorder("compose"), "Zuv");
    viewModel.showTestChat(settings, recorder("old"));

    viewModel.showTestChat(settings, recorder("test"));

    EXPECT_EQ(events, QStringList{"old:"});
    EXPECT_EQ(viewModel.chat()->chatProposedAnswers(), (QStringList{"Yes", "No", "Maybe"}));
    EXPECT_EQ(viewModel.chat()->chatCard()->name, "Zuv");
    EXPECT_EQ(viewModel.chat()->chatCard()->message, "Hi dolmo!\nHow are you?");
    EXPECT_TRUE(viewModel.game()->isGameActive());
    EXPECT_TRUE(viewModel.compose()->isComposeActive());
}

TEST_F(NotchOverlayViewModelTest, TheComposeDraftSurvivesEverythingButTheUser) {
    const QList<std::function<void()>> interruptions = {
        [&] { viewModel.apply(card("news"), 1, 0.5); },
        [&] { startTicTacToe(); },
        [&] { viewModel.clear(); },
        [&] { viewModel.minimizedStrip()->toggleMinimize(); },
        [&] { viewModel.applyChat(question("q"), recorder("chat")); },
    };
    for (qsizetype i = 0; i < interruptions.size(); ++i) {
        SCOPED_TRACE(i);
        viewModel.openCompose(nullptr, "Zuv");
        viewModel.compose()->setComposeDraftText("half a thought");
        viewModel.compose()->setComposeDraftImages({"png"});
        interruptions[i]();
        viewModel.openCompose(nullptr, "Zuv");
        EXPECT_EQ(viewModel.compose()->composeDraftText(), "half a thought");
        EXPECT_EQ(viewModel.compose()->composeDraftImages(), QList<QByteArray>{"png"});
        viewModel.clear();
    }

    viewModel.compose()->cancelCompose();
    EXPECT_TRUE(viewModel.compose()->composeDraftText().isEmpty());
    EXPECT_TRUE(viewModel.compose()->composeDraftImages().isEmpty());

    viewModel.openCompose(nullptr, "Zuv");
    viewModel.compose()->setComposeDraftText("sent soon");
    viewModel.compose()->submitCompose("sent soon", {});
    EXPECT_TRUE(viewModel.compose()->composeDraftText().isEmpty());
}

TEST_F(NotchOverlayViewModelTest, AChatArrivingDuringComposeWaitsBehindIt) {
    viewModel.openCompose(recorder("compose"), "Zuv");
    viewModel.applyChat(question("q"), recorder("chat"));
    EXPECT_TRUE(viewModel.compose()->isComposeActive());
    EXPECT_TRUE(viewModel.chat()->isChatActive());
    EXPECT_EQ(viewModel.compose()->composeHandlerCount(), 1);

    viewModel.openCompose(recorder("compose2"), "Zuv");
    EXPECT_EQ(events, QStringList{"chat:"});
}

TEST_F(NotchOverlayViewModelTest, AGameEndsChatAndComposeAndComposeCoversAGame) {
    viewModel.applyChat(question("q"), recorder("chat"));
    viewModel.compose()->addComposeHandler(recorder("listen"));
    viewModel.apply(card("shown"), 1, 0.5);
    events.clear();
    viewModel.applyChat(question("q"), recorder("chat"));
    viewModel.openCompose(recorder("compose"), "Zuv");
    events.clear();

    startTicTacToe();
    // The listener waited through the card for a compose card to end.
    EXPECT_EQ(events, (QStringList{"listen:", "compose:"}));
    EXPECT_TRUE(viewModel.game()->isGameActive());
    EXPECT_EQ(viewModel.game()->gameViewModel(), &game);
    EXPECT_FALSE(viewModel.compose()->isComposeActive());

    viewModel.openCompose(recorder("compose"), "Zuv");
    EXPECT_TRUE(viewModel.game()->isGameActive());
    viewModel.compose()->submitCompose("hi", {});
    EXPECT_TRUE(viewModel.game()->isGameActive());
    EXPECT_EQ(viewModel.game()->gameViewModel(), &game);
}

TEST_F(NotchOverlayViewModelTest, AChatDismissesARunningGameWithItsResultSoFar) {
    startTicTacToe();
    viewModel.applyChat(question("q"), recorder("chat"));
    EXPECT_EQ(events, QStringList{"game:" + GameResult::ticTacToe(std::nullopt).description()});
    EXPECT_FALSE(viewModel.game()->isGameActive());
    EXPECT_EQ(viewModel.game()->gameViewModel(), nullptr);
    EXPECT_FALSE(game.activeGame());
}

TEST_F(NotchOverlayViewModelTest, MinimizeTogglesAndInteractiveCardsUnminimize) {
    viewModel.applyChat(question("q"), recorder("chat"));
    viewModel.minimizedStrip()->toggleMinimize();
    EXPECT_TRUE(viewModel.minimizedStrip()->isMinimized());
    viewModel.minimizedStrip()->toggleMinimize();
    EXPECT_FALSE(viewModel.minimizedStrip()->isMinimized());
    viewModel.minimizedStrip()->toggleMinimize();
    viewModel.openCompose(nullptr, "Zuv");
    EXPECT_FALSE(viewModel.minimizedStrip()->isMinimized());
}

}  // namespace
