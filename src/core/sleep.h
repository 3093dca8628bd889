#pragma once

#include "core/cancel_token.h"

#include <QCoroTask>

#include <chrono>

enum class SleepClock {
    // Precise, but pauses while the machine is suspended: for short waits.
    Monotonic,
    // Keeps counting through suspend: for waits of minutes or hours.
    BootTime,
};

// True when the time has passed, false when `token` was cancelled first.
// Never throws.
QCoro::Task<bool> sleepFor(std::chrono::milliseconds duration, CancelToken token = CancelToken::none(),
                           SleepClock clock = SleepClock::Monotonic);
