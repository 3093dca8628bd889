#include "overlay_state_test.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>
#include <QTest>

namespace {

using ChatCardModelTest = OverlayStateTest;

TEST_F(ChatCardModelTest, TwoChatsInARowReplaceTheFirst) {
    viewModel.apply(card("one-way"), 1, 0.5);
    viewModel.notification()->sequenceDidComplete();
    viewModel.applyChat(ChatCardRequest{{.message = "first"}, QStringList{"A", "B"}}, recorder("first"));
    EXPECT_FALSE(viewModel.notification()->isExpanded());
    EXPECT_FALSE(viewModel.notification()->currentCard());
    EXPECT_FALSE(viewModel.notification()->isCollapseScheduled());
    EXPECT_EQ(viewModel.chat()->chatProposedAnswers(), (QStringList{"A", "B"}));
    viewModel.chat()->setChatDraftText("draft for the first");

    viewModel.applyChat(question("second"), recorder("second"));

    EXPECT_EQ(events, QStringList{"first:"});
    EXPECT_TRUE(viewModel.chat()->isChatActive());
    EXPECT_EQ(viewModel.chat()->chatCard()->message, "second");
    EXPECT_EQ(viewModel.chat()->chatCard()->imagePosition, 0.5);
    EXPECT_TRUE(viewModel.chat()->chatProposedAnswers().isEmpty());
    EXPECT_TRUE(viewModel.chat()->chatDraftText().isEmpty());
}

TEST_F(ChatCardModelTest, AnAnswerHidesTheChatAndDropsItsDataLater) {
    viewModel.applyChat(question("q"), recorder("chat"));
    viewModel.chat()->setChatDraftImages({"png"});
    viewModel.minimizedStrip()->toggleMinimize();

    viewModel.chat()->submitChatAnswer("yes", {"img"});

    EXPECT_EQ(events, QStringList{"chat:yes"});
    EXPECT_EQ(viewModel.chat()->lastChatImages(), QList<QByteArray>{"img"});
    EXPECT_FALSE(viewModel.chat()->isChatActive());
    EXPECT_FALSE(viewModel.minimizedStrip()->isMinimized());
    EXPECT_TRUE(viewModel.chat()->chatDraftImages().isEmpty());
    EXPECT_TRUE(viewModel.chat()->chatCard());
    EXPECT_TRUE(waitUntil([&] { return !viewModel.chat()->chatCard(); }, 2000));
    EXPECT_TRUE(viewModel.chat()->chatProposedAnswers().isEmpty());
}

TEST_F(ChatCardModelTest, AHandlerThatAsksAgainKeepsTheNewChatOnScreen) {
    viewModel.applyChat(question("first"), [this](const QString& answer) {
        events << "first:" + answer;
        viewModel.applyChat(question("follow-up"), recorder("second"));
    });

    viewModel.chat()->submitChatAnswer("ok", {});
    QTest::qWait(AnimatedOverlayState::dropDelayMs + settleMs);

    EXPECT_EQ(events, QStringList{"first:ok"});
    EXPECT_TRUE(viewModel.chat()->isChatActive());
    ASSERT_TRUE(viewModel.chat()->chatCard());
    EXPECT_EQ(viewModel.chat()->chatCard()->message, "follow-up");
    EXPECT_TRUE(viewModel.chat()->hasChatResponseHandler());
}

TEST_F(ChatCardModelTest, AChatAnsweredSoonAfterAnotherKeepsItsContentForItsOwnDelay) {
    viewModel.applyChat(question("first"), recorder("first"));
    viewModel.chat()->submitChatAnswer("a", {});
    QTest::qWait(AnimatedOverlayState::dropDelayMs / 2);
    viewModel.applyChat(question("second"), recorder("second"));
    viewModel.chat()->submitChatAnswer("b", {});
    QTest::qWait(AnimatedOverlayState::dropDelayMs / 2 + settleMs);
    ASSERT_TRUE(viewModel.chat()->chatCard());
    EXPECT_EQ(viewModel.chat()->chatCard()->message, "second");
    EXPECT_TRUE(waitUntil([&] { return !viewModel.chat()->chatCard(); }, 2000));
}

TEST_F(ChatCardModelTest, AnAnswerWithNobodyWaitingStillHidesTheChat) {
    viewModel.chat()->submitChatAnswer("stray", {});
    EXPECT_FALSE(viewModel.chat()->isChatActive());
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(ChatCardModelTest, WithdrawingEndsOnlyTheChatStillOnScreen) {
    const quint64 first = viewModel.applyChat(question("first"), recorder("first"));
    const quint64 second = viewModel.applyChat(question("second"), recorder("second"));
    events.clear();

    viewModel.chat()->withdrawChat(first);
    EXPECT_TRUE(viewModel.chat()->isChatActive());
    EXPECT_TRUE(events.isEmpty());

    viewModel.chat()->withdrawChat(second);
    EXPECT_FALSE(viewModel.chat()->isChatActive());
    EXPECT_EQ(events, QStringList{"second:"});
}

}  // namespace
