#include "overlay/notch_overlay_view_model.h"

#include "state/overlay_settings.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>
#include <QSignalSpy>
#include <QTest>

void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Short display times keep the timed collapse observable on real timers.
constexpr double shortDuration = 0.15;
constexpr int settleMs = 60;

OneWayCardRequest card(const QString& message) {
    return OneWayCardRequest{{.message = message}};
}

ChatCardRequest question(const QString& message) {
    return ChatCardRequest{{.message = message}};
}

class NotchOverlayViewModelTest : public ::testing::Test {
protected:
    // Every callback appends to one list, so tests can check who ran in
    // which order and with what.
    NotchOverlayViewModel::ResponseHandler recorder(const QString& name) {
        return [this, name](const QString& text) { events << name + ":" + text; };
    }

    void startTicTacToe() {
        game.completionHandler = [this](const GameResult& result) { events << "game:" + result.description(); };
        game.startTicTacToe("Zuv", "#7FD6FF", {});
        viewModel.startGame(&game);
    }

    TempHome home;
    NotchOverlayViewModel viewModel;
    GameViewModel game;
    QStringList events;
};

TEST_F(NotchOverlayViewModelTest, ApplyShowsTheCardAndCollapsesAfterItsTextCompletes) {
    viewModel.apply(card("hello"), shortDuration, 0.25);
    ASSERT_TRUE(viewModel.currentCard());
    EXPECT_EQ(viewModel.currentCard()->message, "hello");
    EXPECT_EQ(viewModel.currentCard()->imagePosition, 0.25);
    EXPECT_TRUE(viewModel.isExpanded());
    EXPECT_FALSE(viewModel.isCollapseScheduled());

    viewModel.sequenceDidComplete();
    EXPECT_TRUE(viewModel.isExpanded());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !viewModel.isExpanded(); }, 2000));
    EXPECT_TRUE(viewModel.currentCard());
}

TEST_F(NotchOverlayViewModelTest, ACardThatStaysClosedStartsNoTimer) {
    OneWayCardRequest request = card("quiet");
    request.expanded = false;
    viewModel.apply(request, shortDuration, 0.5);
    EXPECT_TRUE(viewModel.currentCard());
    EXPECT_FALSE(viewModel.isExpanded());
    EXPECT_FALSE(viewModel.isCollapseScheduled());
}

TEST_F(NotchOverlayViewModelTest, ANewCardCancelsTheOlderCardsTimer) {
    viewModel.apply(card("A"), 0.3, 0.5);
    viewModel.sequenceDidComplete();
    QTest::qWait(150);
    viewModel.apply(card("B"), 0.3, 0.5);
    EXPECT_FALSE(viewModel.isCollapseScheduled());
    QTest::qWait(300);
    EXPECT_TRUE(viewModel.isExpanded());

    viewModel.sequenceDidComplete();
    QTest::qWait(150);
    EXPECT_TRUE(viewModel.isExpanded());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !viewModel.isExpanded(); }, 2000));
    EXPECT_EQ(viewModel.currentCard()->message, "B");
}

TEST_F(NotchOverlayViewModelTest, StartupAndTestCardsCancelTheTimerButLeaveInteractiveCards) {
    OverlaySettings settings;
    settings.setAppearanceDuration(0);
    settings.setTestName("Tester");
    settings.setTestNameColorHex("#112233");
    viewModel.openCompose(recorder("compose"), "Zuv");
    viewModel.applyChat(question("pending?"), recorder("chat"));

    viewModel.showTestCard(0, settings);
    ASSERT_TRUE(viewModel.currentCard());
    EXPECT_EQ(viewModel.currentCard()->name, "Tester");
    EXPECT_EQ(viewModel.currentCard()->accentColor, QColor("#112233"));
    EXPECT_EQ(viewModel.currentCard()->nameColor, QColor("#112233"));
    EXPECT_EQ(viewModel.currentCard()->message, settings.testMessage());
    EXPECT_TRUE(viewModel.isExpanded());

    viewModel.showStartupCard(settings);
    EXPECT_EQ(viewModel.currentCard()->name, "Zuv");
    EXPECT_EQ(viewModel.currentCard()->message, "Systems online.\nAwaiting orders.");
    viewModel.sequenceDidComplete();
    EXPECT_FALSE(viewModel.isCollapseScheduled());

    EXPECT_TRUE(viewModel.isChatActive());
    EXPECT_TRUE(viewModel.isComposeActive());
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(NotchOverlayViewModelTest, ApplyEndsChatComposeAndGameInThatOrder) {
    OverlaySettings settings;
    startTicTacToe();
    viewModel.openCompose(nullptr, "Zuv");
    // The test chat is the one chat that leaves a running game alone.
    viewModel.showTestChat(settings, recorder("chat"));
    viewModel.addComposeHandler(recorder("listen1"));
    viewModel.addComposeHandler(recorder("listen2"));
    viewModel.toggleMinimize();

    viewModel.apply(card("news"), 1, 0.5);

    EXPECT_EQ(
        events,
        (QStringList{"chat:", "listen1:", "listen2:", "game:" + GameResult::ticTacToe(std::nullopt).description()}));
    EXPECT_FALSE(viewModel.isGameActive());
    EXPECT_EQ(viewModel.gameViewModel(), nullptr);
    EXPECT_FALSE(viewModel.isMinimized());
    EXPECT_FALSE(viewModel.isComposeActive());
    EXPECT_EQ(viewModel.composeHandlerCount(), 0);
}

TEST_F(NotchOverlayViewModelTest, APendingChatIsAnsweredEmptyWhenAOneWayCardArrives) {
    viewModel.applyChat(question("q"), recorder("chat"));
    viewModel.setChatDraftText("typing");
    viewModel.setLastChatImages({"old"});
    viewModel.addComposeHandler(recorder("listen"));

    viewModel.apply(card("news"), 1, 0.5);

    // No compose card was open: the listener waits for the next one.
    EXPECT_EQ(events, QStringList{"chat:"});
    EXPECT_EQ(viewModel.composeHandlerCount(), 1);
    EXPECT_FALSE(viewModel.isChatActive());
    EXPECT_FALSE(viewModel.chatCard());
    EXPECT_TRUE(viewModel.lastChatImages().isEmpty());
    EXPECT_TRUE(viewModel.chatDraftText().isEmpty());
}

TEST_F(NotchOverlayViewModelTest, CollapseEndsAConversationFirstAndTheTimerNever) {
    int dismissed = 0;
    viewModel.apply(card("turn"), shortDuration, 0.5);
    viewModel.setConversationDismissHandler([&] { ++dismissed; });

    viewModel.sequenceDidComplete();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !viewModel.isExpanded(); }, 2000));
    EXPECT_TRUE(viewModel.hasConversationDismissHandler());

    viewModel.apply(card("next turn"), 1, 0.5);
    viewModel.collapse();
    EXPECT_EQ(dismissed, 1);
    EXPECT_FALSE(viewModel.hasConversationDismissHandler());
    EXPECT_TRUE(viewModel.isExpanded());

    viewModel.collapse();
    EXPECT_EQ(dismissed, 1);
    EXPECT_FALSE(viewModel.isExpanded());
}

TEST_F(NotchOverlayViewModelTest, CollapseCardLeavesTheConversationAlone) {
    int dismissed = 0;
    viewModel.apply(card("turn"), 1, 0.5);
    viewModel.setConversationDismissHandler([&] { ++dismissed; });
    viewModel.sequenceDidComplete();

    viewModel.collapseCard();
    EXPECT_FALSE(viewModel.isExpanded());
    EXPECT_FALSE(viewModel.isCollapseScheduled());
    EXPECT_EQ(dismissed, 0);
    viewModel.clear();
    EXPECT_TRUE(viewModel.hasConversationDismissHandler());
}

TEST_F(NotchOverlayViewModelTest, TheSequenceContinuationIsReleasedOnceByWhicheverComesFirst) {
    const QList<std::function<void()>> releasers = {
        [&] { viewModel.sequenceDidComplete(); },
        [&] { viewModel.collapse(); },
        [&] { viewModel.collapseCard(); },
        [&] { viewModel.clear(); },
    };
    for (qsizetype i = 0; i < releasers.size(); ++i) {
        SCOPED_TRACE(i);
        int released = 0;
        viewModel.apply(card("wait for me"), 1, 0.5);
        viewModel.setOverlaySequenceContinuation([&] { ++released; });
        viewModel.apply(card("a newer card"), 1, 0.5);
        EXPECT_EQ(released, 0);
        releasers[i]();
        EXPECT_EQ(released, 1);
        for (const auto& other : releasers)
            other();
        EXPECT_EQ(released, 1);
    }
}

TEST_F(NotchOverlayViewModelTest, ClearRemovesEverythingAndAnswersWaitingHandlers) {
    viewModel.clear();
    EXPECT_TRUE(events.isEmpty());

    viewModel.addComposeHandler(recorder("listen"));
    viewModel.clear();
    EXPECT_TRUE(events.isEmpty()) << "no compose card was open";
    viewModel.openCompose(nullptr, "Zuv");
    viewModel.clear();
    EXPECT_EQ(events, QStringList{"listen:"});

    events.clear();
    viewModel.apply(card("shown"), 1, 0.5);
    viewModel.sequenceDidComplete();
    viewModel.applyChat(question("q"), recorder("chat"));
    viewModel.clear();
    EXPECT_EQ(events, QStringList{"chat:"});
    EXPECT_FALSE(viewModel.currentCard());
    EXPECT_FALSE(viewModel.isExpanded());
    EXPECT_FALSE(viewModel.isChatActive());
    EXPECT_FALSE(viewModel.isCollapseScheduled());
}

// A streamed text belongs to the card it was started for: whatever shows
// next, from any source, neither shows it nor keeps it alive.
TEST_F(NotchOverlayViewModelTest, AStreamEndsWithItsCardAndNeverReachesAnother) {
    OverlaySettings settings;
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
        const QUuid streamed = viewModel.currentCard()->id;
        viewModel.setStreamingOverlayMessage(QString("Half a thou"));
        EXPECT_EQ(viewModel.streamingOverlayMessage(streamed), "Half a thou");

        showNext();
        EXPECT_EQ(viewModel.streamingOverlayMessage(), std::nullopt);
        EXPECT_EQ(viewModel.streamingOverlayMessage(streamed), std::nullopt);
        viewModel.setStreamingOverlayMessage(QString("late"));
        viewModel.finishStreamingMessage(streamed);
        if (viewModel.currentCard())
            EXPECT_EQ(viewModel.streamingOverlayMessage(viewModel.currentCard()->id), "late")
                << "finishing a gone card's stream leaves the current card's alone";
        else
            EXPECT_EQ(viewModel.streamingOverlayMessage(), std::nullopt) << "no card, nothing to stream into";
    }
}

TEST_F(NotchOverlayViewModelTest, AFinishedStreamBecomesItsCardsOwnMessage) {
    viewModel.apply(card(""), 1, 0.5);
    const QUuid id = viewModel.currentCard()->id;
    viewModel.setStreamingOverlayMessage(QString("All typed"));
    QSignalSpy changed(&viewModel, &NotchOverlayViewModel::currentCardChanged);
    viewModel.finishStreamingMessage(id);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(viewModel.currentCard()->id, id);
    EXPECT_EQ(viewModel.currentCard()->message, "All typed");
    EXPECT_EQ(viewModel.streamingOverlayMessage(), std::nullopt);
}

TEST_F(NotchOverlayViewModelTest, ChangesCarryTheirAnimation) {
    QList<OverlayAnimation> expandedAnimations;
    QList<OverlayAnimation> minimizedAnimations;
    QObject::connect(&viewModel, &NotchOverlayViewModel::isExpandedChanged,
                     [&] { expandedAnimations << viewModel.currentAnimation(); });
    QObject::connect(&viewModel, &NotchOverlayViewModel::isMinimizedChanged,
                     [&] { minimizedAnimations << viewModel.currentAnimation(); });

    viewModel.apply(card("a"), 1, 0.5);
    viewModel.collapse();
    viewModel.apply(card("b"), 1, 0.5);
    viewModel.openCompose(nullptr, "Zuv");
    viewModel.toggleMinimize();
    viewModel.apply(card("c"), 1, 0.5);

    EXPECT_EQ(expandedAnimations,
              (QList<OverlayAnimation>{OverlayAnimation::show(), OverlayAnimation::hide(), OverlayAnimation::show(),
                                       OverlayAnimation::quickHide(), OverlayAnimation::show()}));
    EXPECT_EQ(minimizedAnimations, (QList<OverlayAnimation>{OverlayAnimation::minimize(), OverlayAnimation::none()}));
    EXPECT_EQ(viewModel.currentAnimation(), OverlayAnimation::none());
}

TEST_F(NotchOverlayViewModelTest, TwoChatsInARowReplaceTheFirst) {
    viewModel.apply(card("one-way"), 1, 0.5);
    viewModel.sequenceDidComplete();
    viewModel.applyChat(ChatCardRequest{{.message = "first"}, QStringList{"A", "B"}}, recorder("first"));
    EXPECT_FALSE(viewModel.isExpanded());
    EXPECT_FALSE(viewModel.currentCard());
    EXPECT_FALSE(viewModel.isCollapseScheduled());
    EXPECT_EQ(viewModel.chatProposedAnswers(), (QStringList{"A", "B"}));
    viewModel.setChatDraftText("draft for the first");

    viewModel.applyChat(question("second"), recorder("second"));

    EXPECT_EQ(events, QStringList{"first:"});
    EXPECT_TRUE(viewModel.isChatActive());
    EXPECT_EQ(viewModel.chatCard()->message, "second");
    EXPECT_EQ(viewModel.chatCard()->imagePosition, 0.5);
    EXPECT_TRUE(viewModel.chatProposedAnswers().isEmpty());
    EXPECT_TRUE(viewModel.chatDraftText().isEmpty());
}

TEST_F(NotchOverlayViewModelTest, AnAnswerHidesTheChatAndDropsItsDataLater) {
    viewModel.applyChat(question("q"), recorder("chat"));
    viewModel.setChatDraftImages({"png"});
    viewModel.toggleMinimize();

    viewModel.submitChatAnswer("yes", {"img"});

    EXPECT_EQ(events, QStringList{"chat:yes"});
    EXPECT_EQ(viewModel.lastChatImages(), QList<QByteArray>{"img"});
    EXPECT_FALSE(viewModel.isChatActive());
    EXPECT_FALSE(viewModel.isMinimized());
    EXPECT_TRUE(viewModel.chatDraftImages().isEmpty());
    EXPECT_TRUE(viewModel.chatCard());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !viewModel.chatCard(); }, 2000));
    EXPECT_TRUE(viewModel.chatProposedAnswers().isEmpty());
}

TEST_F(NotchOverlayViewModelTest, AHandlerThatAsksAgainKeepsTheNewChatOnScreen) {
    viewModel.applyChat(question("first"), [this](const QString& answer) {
        events << "first:" + answer;
        viewModel.applyChat(question("follow-up"), recorder("second"));
    });

    viewModel.submitChatAnswer("ok", {});
    QTest::qWait(NotchOverlayViewModel::dropDelayMs + settleMs);

    EXPECT_EQ(events, QStringList{"first:ok"});
    EXPECT_TRUE(viewModel.isChatActive());
    ASSERT_TRUE(viewModel.chatCard());
    EXPECT_EQ(viewModel.chatCard()->message, "follow-up");
    EXPECT_TRUE(viewModel.hasChatResponseHandler());
}

TEST_F(NotchOverlayViewModelTest, AChatAnsweredSoonAfterAnotherKeepsItsContentForItsOwnDelay) {
    viewModel.applyChat(question("first"), recorder("first"));
    viewModel.submitChatAnswer("a", {});
    QTest::qWait(NotchOverlayViewModel::dropDelayMs / 2);
    viewModel.applyChat(question("second"), recorder("second"));
    viewModel.submitChatAnswer("b", {});
    QTest::qWait(NotchOverlayViewModel::dropDelayMs / 2 + settleMs);
    ASSERT_TRUE(viewModel.chatCard());
    EXPECT_EQ(viewModel.chatCard()->message, "second");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !viewModel.chatCard(); }, 2000));
}

TEST_F(NotchOverlayViewModelTest, AnAnswerWithNobodyWaitingStillHidesTheChat) {
    viewModel.submitChatAnswer("stray", {});
    EXPECT_FALSE(viewModel.isChatActive());
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(NotchOverlayViewModelTest, TestChatOffersThreeAnswersAndLeavesGameAndCompose) {
    OverlaySettings settings;
    startTicTacToe();
    viewModel.openCompose(recorder("compose"), "Zuv");
    viewModel.showTestChat(settings, recorder("old"));

    viewModel.showTestChat(settings, recorder("test"));

    EXPECT_EQ(events, QStringList{"old:"});
    EXPECT_EQ(viewModel.chatProposedAnswers(), (QStringList{"Yes", "No", "Maybe"}));
    EXPECT_EQ(viewModel.chatCard()->name, "Zuv");
    EXPECT_EQ(viewModel.chatCard()->message, "Hi dolmo!\nHow are you?");
    EXPECT_TRUE(viewModel.isGameActive());
    EXPECT_TRUE(viewModel.isComposeActive());
}

TEST_F(NotchOverlayViewModelTest, WithdrawingEndsOnlyTheChatStillOnScreen) {
    const quint64 first = viewModel.applyChat(question("first"), recorder("first"));
    const quint64 second = viewModel.applyChat(question("second"), recorder("second"));
    events.clear();

    viewModel.withdrawChat(first);
    EXPECT_TRUE(viewModel.isChatActive());
    EXPECT_TRUE(events.isEmpty());

    viewModel.withdrawChat(second);
    EXPECT_FALSE(viewModel.isChatActive());
    EXPECT_EQ(events, QStringList{"second:"});
}

TEST_F(NotchOverlayViewModelTest, ComposeRoutesTheMessageThenAnswersEveryListenerInOrder) {
    viewModel.setMessageRouter([this](const QString& text, const QList<QByteArray>& images) {
        events << QStringLiteral("router:%1:%2").arg(text).arg(images.size());
    });
    QSignalSpy composeShown(&viewModel, &NotchOverlayViewModel::isComposeActiveChanged);
    viewModel.openCompose(recorder("h1"), "Zuv");
    viewModel.openCompose(recorder("h2"), "Mia");
    EXPECT_EQ(composeShown.count(), 1);
    EXPECT_EQ(viewModel.composeCharacterName(), "Mia");

    viewModel.submitCompose("T", {"a", "b"});

    EXPECT_EQ(events, (QStringList{"router:T:2", "h1:T", "h2:T"}));
    EXPECT_FALSE(viewModel.isComposeActive());
    EXPECT_TRUE(viewModel.composeCharacterName().isEmpty());
    EXPECT_EQ(viewModel.composeHandlerCount(), 0);
}

TEST_F(NotchOverlayViewModelTest, AListenerThatWentAwayIsNotAnswered) {
    const quint64 gone = viewModel.addComposeHandler(recorder("gone"));
    viewModel.addComposeHandler(recorder("stays"));
    viewModel.removeComposeHandler(gone);
    viewModel.submitCompose("hi", {});
    EXPECT_EQ(events, QStringList{"stays:hi"});
}

TEST_F(NotchOverlayViewModelTest, TheComposeDraftSurvivesEverythingButTheUser) {
    const QList<std::function<void()>> interruptions = {
        [&] { viewModel.apply(card("news"), 1, 0.5); },
        [&] { startTicTacToe(); },
        [&] { viewModel.clear(); },
        [&] { viewModel.toggleMinimize(); },
        [&] { viewModel.applyChat(question("q"), recorder("chat")); },
    };
    for (qsizetype i = 0; i < interruptions.size(); ++i) {
        SCOPED_TRACE(i);
        viewModel.openCompose(nullptr, "Zuv");
        viewModel.setComposeDraftText("half a thought");
        viewModel.setComposeDraftImages({"png"});
        interruptions[i]();
        viewModel.openCompose(nullptr, "Zuv");
        EXPECT_EQ(viewModel.composeDraftText(), "half a thought");
        EXPECT_EQ(viewModel.composeDraftImages(), QList<QByteArray>{"png"});
        viewModel.clear();
    }

    viewModel.cancelCompose();
    EXPECT_TRUE(viewModel.composeDraftText().isEmpty());
    EXPECT_TRUE(viewModel.composeDraftImages().isEmpty());

    viewModel.openCompose(nullptr, "Zuv");
    viewModel.setComposeDraftText("sent soon");
    viewModel.submitCompose("sent soon", {});
    EXPECT_TRUE(viewModel.composeDraftText().isEmpty());
}

TEST_F(NotchOverlayViewModelTest, AChatArrivingDuringComposeWaitsBehindIt) {
    viewModel.openCompose(recorder("compose"), "Zuv");
    viewModel.applyChat(question("q"), recorder("chat"));
    EXPECT_TRUE(viewModel.isComposeActive());
    EXPECT_TRUE(viewModel.isChatActive());
    EXPECT_EQ(viewModel.composeHandlerCount(), 1);

    viewModel.openCompose(recorder("compose2"), "Zuv");
    EXPECT_EQ(events, QStringList{"chat:"});
}

TEST_F(NotchOverlayViewModelTest, AGameEndsChatAndComposeAndComposeCoversAGame) {
    viewModel.applyChat(question("q"), recorder("chat"));
    viewModel.addComposeHandler(recorder("listen"));
    viewModel.apply(card("shown"), 1, 0.5);
    events.clear();
    viewModel.applyChat(question("q"), recorder("chat"));
    viewModel.openCompose(recorder("compose"), "Zuv");
    events.clear();

    startTicTacToe();
    // The listener waited through the card for a compose card to end.
    EXPECT_EQ(events, (QStringList{"listen:", "compose:"}));
    EXPECT_TRUE(viewModel.isGameActive());
    EXPECT_EQ(viewModel.gameViewModel(), &game);
    EXPECT_FALSE(viewModel.isComposeActive());

    viewModel.openCompose(recorder("compose"), "Zuv");
    EXPECT_TRUE(viewModel.isGameActive());
    viewModel.submitCompose("hi", {});
    EXPECT_TRUE(viewModel.isGameActive());
    EXPECT_EQ(viewModel.gameViewModel(), &game);
}

TEST_F(NotchOverlayViewModelTest, AChatDismissesARunningGameWithItsResultSoFar) {
    startTicTacToe();
    viewModel.applyChat(question("q"), recorder("chat"));
    EXPECT_EQ(events, QStringList{"game:" + GameResult::ticTacToe(std::nullopt).description()});
    EXPECT_FALSE(viewModel.isGameActive());
    EXPECT_EQ(viewModel.gameViewModel(), nullptr);
    EXPECT_FALSE(game.activeGame());
}

TEST_F(NotchOverlayViewModelTest, AnEndedGameIsDroppedLaterUnlessANewOneStarts) {
    startTicTacToe();
    viewModel.endGame();
    EXPECT_FALSE(viewModel.isGameActive());
    EXPECT_EQ(viewModel.gameViewModel(), &game);
    QTest::qWait(NotchOverlayViewModel::dropDelayMs / 2);
    startTicTacToe();
    QTest::qWait(NotchOverlayViewModel::dropDelayMs / 2 + settleMs);
    EXPECT_TRUE(viewModel.isGameActive());
    EXPECT_EQ(viewModel.gameViewModel(), &game);

    // Ended again soon after a restart: held for the second ending's delay.
    viewModel.endGame();
    QTest::qWait(NotchOverlayViewModel::dropDelayMs / 2);
    startTicTacToe();
    viewModel.endGame();
    QTest::qWait(NotchOverlayViewModel::dropDelayMs / 2 + settleMs);
    EXPECT_EQ(viewModel.gameViewModel(), &game);
    EXPECT_TRUE(QTest::qWaitFor([&] { return viewModel.gameViewModel() == nullptr; }, 2000));
}

TEST_F(NotchOverlayViewModelTest, MinimizeTogglesAndInteractiveCardsUnminimize) {
    viewModel.applyChat(question("q"), recorder("chat"));
    viewModel.toggleMinimize();
    EXPECT_TRUE(viewModel.isMinimized());
    viewModel.toggleMinimize();
    EXPECT_FALSE(viewModel.isMinimized());
    viewModel.toggleMinimize();
    viewModel.openCompose(nullptr, "Zuv");
    EXPECT_FALSE(viewModel.isMinimized());
}

}  // namespace
