/*
 * Checks sleepFor under both SleepClock kinds. It returns true after waiting at least the
 * duration, and false once its CancelToken is cancelled, before or during the wait. The last two
 * tests use durations too long for a QTimer interval or a nanosecond count and cancel shortly
 * after; a wait that ended early would wrongly return true.
 */
#include "core/sleep.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

struct ClockCase {
    const char* name;
    SleepClock clock;
};

// Each test that loops over clocks runs once per kind.
const ClockCase clocks[] = {{"monotonic", SleepClock::Monotonic}, {"boot time", SleepClock::BootTime}};

}  // namespace

TEST(SleepTest, WaitsAtLeastTheDuration) {
    for (const ClockCase& c : clocks) {
        SCOPED_TRACE(c.name);
        QElapsedTimer elapsed;
        elapsed.start();
        EXPECT_TRUE(QCoro::waitFor(sleepFor(30ms, CancelToken::none(), c.clock)));
        EXPECT_GE(elapsed.elapsed(), 30);
        // A zero duration also completes with true.
        EXPECT_TRUE(QCoro::waitFor(sleepFor(0ms, CancelToken::none(), c.clock)));
    }
}

TEST(SleepTest, CancelEndsTheWaitEarly) {
    for (const ClockCase& c : clocks) {
        SCOPED_TRACE(c.name);
        CancelSource source;
        QTimer::singleShot(10ms, [&] { source.cancel(); });
        QElapsedTimer elapsed;
        elapsed.start();
        EXPECT_FALSE(QCoro::waitFor(sleepFor(std::chrono::hours(1), source.token(), c.clock)));
        // The bound only shows the hour-long wait did not run its course.
        EXPECT_LT(elapsed.elapsed(), 60'000);
    }
}

TEST(SleepTest, AlreadyCancelledReturnsAtOnce) {
    CancelSource source;
    source.cancel();
    auto task = sleepFor(std::chrono::hours(1), source.token());
    // An already cancelled token makes the task ready before it is awaited.
    EXPECT_TRUE(task.isReady());
    EXPECT_FALSE(QCoro::waitFor(std::move(task)));
}

TEST(SleepTest, WaitsLongerThanQTimerCanCountStillCancel) {
    CancelSource source;
    QTimer::singleShot(10ms, [&] { source.cancel(); });
    // Forty days is 3 456 000 000 ms, more than the 2 147 483 647 an int interval holds, yet
    // cancel must still end the wait.
    EXPECT_FALSE(QCoro::waitFor(sleepFor(std::chrono::days(40), source.token())));
}

TEST(SleepTest, WaitsTooLongForNanosecondsDoNotEndEarly) {
    // Past about 292 years a count of nanoseconds overflows; a wrapped count
    // would be due at once.
    const std::chrono::milliseconds durations[] = {std::chrono::days(146'000), std::chrono::hours(3'000'000),
                                                   std::chrono::milliseconds::max()};
    for (const ClockCase& c : clocks) {
        for (const std::chrono::milliseconds duration : durations) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << duration.count() << " ms");
            CancelSource source;
            QTimer::singleShot(50ms, [&] { source.cancel(); });
            EXPECT_FALSE(QCoro::waitFor(sleepFor(duration, source.token(), c.clock)));
        }
    }
}
