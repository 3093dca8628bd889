/*
 * Checks that a ClockTimer on CLOCK_BOOTTIME fires only once, for its latest start, replacing an
 * earlier one-hour deadline, and that stop before expiry keeps it silent.
 */
#include "core/clock_timer.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(ClockTimerTest, RestartReplacesTheDeadlineAndStopDisarms) {
    ClockTimer timer(CLOCK_BOOTTIME);
    ASSERT_TRUE(timer.isValid());
    QSignalSpy fired(&timer, &ClockTimer::timeout);

    timer.start(1h);
    timer.start(20ms);
    ASSERT_TRUE(fired.wait(5000));
    QTest::qWait(40);
    EXPECT_EQ(fired.count(), 1);

    timer.start(20ms);
    timer.stop();
    QTest::qWait(60);
    EXPECT_EQ(fired.count(), 1);
}
