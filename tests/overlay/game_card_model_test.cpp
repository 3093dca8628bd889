#include "overlay_state_test.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>
#include <QTest>

namespace {

using GameCardModelTest = OverlayStateTest;

TEST_F(GameCardModelTest, AnEndedGameIsDroppedLaterUnlessANewOneStarts) {
    startTicTacToe();
    viewModel.game()->endGame();
    EXPECT_FALSE(viewModel.game()->isGameActive());
    EXPECT_EQ(viewModel.game()->gameViewModel(), &game);
    QTest::qWait(AnimatedOverlayState::dropDelayMs / 2);
    startTicTacToe();
    QTest::qWait(AnimatedOverlayState::dropDelayMs / 2 + settleMs);
    EXPECT_TRUE(viewModel.game()->isGameActive());
    EXPECT_EQ(viewModel.game()->gameViewModel(), &game);

    // Ended again soon after a restart: held for the second ending's delay.
    viewModel.game()->endGame();
    QTest::qWait(AnimatedOverlayState::dropDelayMs / 2);
    startTicTacToe();
    viewModel.game()->endGame();
    QTest::qWait(AnimatedOverlayState::dropDelayMs / 2 + settleMs);
    EXPECT_EQ(viewModel.game()->gameViewModel(), &game);
    EXPECT_TRUE(waitUntil([&] { return viewModel.game()->gameViewModel() == nullptr; }, 2000));
}

}  // namespace
