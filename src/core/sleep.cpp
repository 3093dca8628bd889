/*
 * Waits out a duration as a coroutine and ends early when its token is cancelled. startTimer arms
 * a one-shot timer that fulfils a shared OneShot<bool>, and sleepFor awaits that OneShot with the
 * token. The timer is held in the coroutine frame until the wait ends.
 */
#include "core/sleep.h"

#include "core/clock_timer.h"
#include "core/one_shot.h"

#include <QTimer>

#include <limits>
#include <memory>

namespace {

std::unique_ptr<QObject> startTimer(std::chrono::milliseconds duration, SleepClock clock, const OneShot<bool>& done) {
    // QTimer takes its interval as an int of milliseconds, so a longer monotonic wait goes to
    // ClockTimer instead.
    const bool fitsQTimer = duration.count() <= std::numeric_limits<int>::max();
    if (clock == SleepClock::Monotonic && fitsQTimer) {
        auto timer = std::make_unique<QTimer>();
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer.get(), &QTimer::timeout, [done] { done.fulfil(true); });
        // A negative duration is clamped to zero, so the timer fires on the next pass of the event
        // loop.
        timer->start(std::max(duration, std::chrono::milliseconds(0)));
        return timer;
    }
    // BootTime always takes this path. A monotonic wait longer than the int range, such as 30 days
    // (2592000000 ms), also comes here, with CLOCK_MONOTONIC.
    auto timer = std::make_unique<ClockTimer>(clock == SleepClock::BootTime ? CLOCK_BOOTTIME : CLOCK_MONOTONIC);
    QObject::connect(timer.get(), &ClockTimer::timeout, [done] { done.fulfil(true); });
    timer->start(duration);
    return timer;
}

}  // namespace

QCoro::Task<bool> sleepFor(std::chrono::milliseconds duration, CancelToken token, SleepClock clock) {
    // An already cancelled token returns at once, without starting a timer.
    if (token.isCancelled())
        co_return false;
    const OneShot<bool> done;
    const auto timer = startTimer(duration, clock, done);
    // Cancellation ends the wait with nullopt, which becomes false; the timer's fulfil gives true.
    const std::optional<bool> elapsed = co_await done.wait(token);
    co_return elapsed.value_or(false);
}
