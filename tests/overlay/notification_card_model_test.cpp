/*
 * Drives the notification card through NotchOverlayViewModel::apply and checks its timing and
 * release rules. A card opens expanded, and its timed collapse is armed only once
 * sequenceDidComplete reports the text done; a newer card cancels an older card's timer.
 * collapse() first ends a registered conversation, while collapseCard() and the timer leave it
 * alone. A waiting sequence continuation is released once by whichever path comes first. The
 * timers are real, so the waits rely on the fixture's 0.15 s shortDuration.
 */
#include "overlay_state_test.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>
#include <QSignalSpy>
#include <QTest>

namespace {

using NotificationCardModelTest = OverlayStateTest;

TEST_F(NotificationCardModelTest, ApplyShowsTheCardAndCollapsesAfterItsTextCompletes) {
    viewModel.apply(card("hello"), shortDuration, 0.25);
    ASSERT_TRUE(viewModel.notification()->currentCard());
    EXPECT_EQ(viewModel.notification()->currentCard()->message, "hello");
    EXPECT_EQ(viewModel.notification()->currentCard()->imagePosition, 0.25);
    EXPECT_TRUE(viewModel.notification()->isExpanded());
    EXPECT_FALSE(viewModel.notification()->isCollapseScheduled());

    viewModel.notification()->sequenceDidComplete();
    // Right after completion the card is still open. The 0.15 s collapse then lands well inside
    // the 2 s wait, and the collapsed card stays current.
    EXPECT_TRUE(viewModel.notification()->isExpanded());
    EXPECT_TRUE(waitUntil([&] { return !viewModel.notification()->isExpanded(); }, 2000));
    EXPECT_TRUE(viewModel.notification()->currentCard());
}

TEST_F(NotificationCardModelTest, ACardThatStaysClosedStartsNoTimer) {
    OneWayCardRequest request = card("quiet");
    request.expanded = false;
    viewModel.apply(request, shortDuration, 0.5);
    EXPECT_TRUE(viewModel.notification()->currentCard());
    EXPECT_FALSE(viewModel.notification()->isExpanded());
    EXPECT_FALSE(viewModel.notification()->isCollapseScheduled());
}

TEST_F(NotificationCardModelTest, ANewCardCancelsTheOlderCardsTimer) {
    viewModel.apply(card("A"), 0.3, 0.5);
    viewModel.notification()->sequenceDidComplete();
    QTest::qWait(150);
    viewModel.apply(card("B"), 0.3, 0.5);
    EXPECT_FALSE(viewModel.notification()->isCollapseScheduled());
    // A's 0.3 s timer was armed 150 ms before B arrived, so it would have fired 150 ms into this
    // wait. B still being expanded shows that timer was cancelled, and that B's own timer waits
    // for B's completion.
    QTest::qWait(300);
    EXPECT_TRUE(viewModel.notification()->isExpanded());

    viewModel.notification()->sequenceDidComplete();
    QTest::qWait(150);
    EXPECT_TRUE(viewModel.notification()->isExpanded());
    EXPECT_TRUE(waitUntil([&] { return !viewModel.notification()->isExpanded(); }, 2000));
    EXPECT_EQ(viewModel.notification()->currentCard()->message, "B");
}

TEST_F(NotificationCardModelTest, CollapseEndsAConversationFirstAndTheTimerNever) {
    int dismissed = 0;
    viewModel.apply(card("turn"), shortDuration, 0.5);
    viewModel.notification()->setConversationDismissHandler([&] { ++dismissed; });

    viewModel.notification()->sequenceDidComplete();
    EXPECT_TRUE(waitUntil([&] { return !viewModel.notification()->isExpanded(); }, 2000));
    // The timed collapse closed the card without calling the handler, so the handler is still
    // registered here.
    EXPECT_TRUE(viewModel.notification()->hasConversationDismissHandler());

    viewModel.apply(card("next turn"), 1, 0.5);
    // The new card's 1 s timer is not armed yet. This first collapse only ends the conversation:
    // the handler runs once, is cleared, and the card stays expanded. The second call then really
    // collapses it.
    viewModel.notification()->collapse();
    EXPECT_EQ(dismissed, 1);
    EXPECT_FALSE(viewModel.notification()->hasConversationDismissHandler());
    EXPECT_TRUE(viewModel.notification()->isExpanded());

    viewModel.notification()->collapse();
    EXPECT_EQ(dismissed, 1);
    EXPECT_FALSE(viewModel.notification()->isExpanded());
}

TEST_F(NotificationCardModelTest, CollapseCardLeavesTheConversationAlone) {
    int dismissed = 0;
    viewModel.apply(card("turn"), 1, 0.5);
    viewModel.notification()->setConversationDismissHandler([&] { ++dismissed; });
    viewModel.notification()->sequenceDidComplete();

    viewModel.notification()->collapseCard();
    EXPECT_FALSE(viewModel.notification()->isExpanded());
    EXPECT_FALSE(viewModel.notification()->isCollapseScheduled());
    EXPECT_EQ(dismissed, 0);
    // Clearing the whole overlay still keeps the handler set by the earlier turn.
    viewModel.clear();
    EXPECT_TRUE(viewModel.notification()->hasConversationDismissHandler());
}

TEST_F(NotificationCardModelTest, TheSequenceContinuationIsReleasedOnceByWhicheverComesFirst) {
    const QList<std::function<void()>> releasers = {
        [&] { viewModel.notification()->sequenceDidComplete(); },
        [&] { viewModel.notification()->collapse(); },
        [&] { viewModel.notification()->collapseCard(); },
        [&] { viewModel.clear(); },
    };
    for (qsizetype i = 0; i < releasers.size(); ++i) {
        SCOPED_TRACE(i);
        int released = 0;
        viewModel.apply(card("wait for me"), 1, 0.5);
        viewModel.notification()->setOverlaySequenceContinuation([&] { ++released; });
        // Replacing the card that set the continuation is not one of the paths that release it.
        viewModel.apply(card("a newer card"), 1, 0.5);
        EXPECT_EQ(released, 0);
        releasers[i]();
        EXPECT_EQ(released, 1);
        // Running every path again, including the one that just released, must not call the
        // continuation a second time. Each iteration starts from a fresh apply on the same view
        // model.
        for (const auto& other : releasers)
            other();
        EXPECT_EQ(released, 1);
    }
}

TEST_F(NotificationCardModelTest, AFinishedStreamBecomesItsCardsOwnMessage) {
    viewModel.apply(card(""), 1, 0.5);
    const QUuid id = viewModel.notification()->currentCard()->id;
    viewModel.notification()->setStreamingOverlayMessage(QString("All typed"));
    // The spy is created only after the streaming text is set, so the single signal counted comes
    // from finishing the stream, and that signal keeps the card's id.
    QSignalSpy changed(viewModel.notification(), &NotificationCardModel::currentCardChanged);
    viewModel.notification()->finishStreamingMessage(id);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(viewModel.notification()->currentCard()->id, id);
    EXPECT_EQ(viewModel.notification()->currentCard()->message, "All typed");
    EXPECT_EQ(viewModel.notification()->streamingOverlayMessage(), std::nullopt);
}

}  // namespace
