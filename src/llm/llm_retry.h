#pragma once

#include "core/cancel_token.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

// The back-off of the whole-request clients: 2, 4, 8 s, stretched by a 429's
// Retry-After of up to a minute; longer or non-numeric values are ignored.
class LLMRetry {
public:
    // Waits `delay`; false when `token` was cancelled first. Tests swap it to
    // record the schedule without waiting.
    using SleepFunction = std::function<QCoro::Task<bool>(std::chrono::milliseconds, CancelToken)>;

    static constexpr std::chrono::seconds retryAfterCap{60};

    static std::chrono::seconds delay(int attempt, const std::optional<QString>& retryAfter);
    static SleepFunction defaultSleep();
};
