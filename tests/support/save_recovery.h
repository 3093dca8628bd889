#pragma once

#include "support/quit_app.h"
#include "support/wait_until.h"

#include <string>

// How a store's changes that a failed save left in memory reach the disk
// once it takes writes again: a later try of the store's own, or the app's
// quit, which here comes long before that try.
enum class SaveRecovery { retry, quit };

// Also a valid test name.
inline std::string saveRecoveryName(SaveRecovery recovery) {
    return recovery == SaveRecovery::retry ? "ByARetry" : "OnQuit";
}

// Whether `saved` holds after the store recovered as `recovery` says; a retry
// comes a few seconds after the failure.
template <typename Predicate>
[[nodiscard]] bool recoverSave(SaveRecovery recovery, Predicate saved) {
    if (recovery == SaveRecovery::retry)
        return waitUntil(saved, 10000);
    quitApp();
    return saved();
}
