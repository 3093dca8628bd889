/*
 * Computes the wait before each retry and supplies the real sleep used between attempts.
 */
#include "llm/llm_retry.h"

#include "core/sleep.h"

#include <cmath>

// Attempts 0, 1 and 2 give 2, 4 and 8 s. A Retry-After of 30 at attempt 0 gives 30 s, while 90 or
// text that is not a number gives 2 s. A value of 2.5 gives max(2, 2.5), which is truncated to 2
// s.
std::chrono::seconds LLMRetry::delay(int attempt, const std::optional<QString>& retryAfter) {
    const double backOff = std::pow(2.0, attempt + 1);
    double chosen = backOff;
    if (retryAfter) {
        bool ok = false;
        const double asked = retryAfter->trimmed().toDouble(&ok);
        if (ok && std::isfinite(asked) && asked >= 0 && asked <= double(retryAfterCap.count()))
            chosen = std::max(backOff, asked);
    }
    return std::chrono::seconds(static_cast<long long>(chosen));
}

LLMRetry::SleepFunction LLMRetry::defaultSleep() {
    return [](std::chrono::milliseconds duration, CancelToken token) { return sleepFor(duration, std::move(token)); };
}
