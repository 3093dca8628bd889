/*
 * A process-wide flag that is set synchronously and cleared later through callLater.
 */
#include "agent/interaction_lock.h"

#include "core/call_later.h"

InteractionLock& InteractionLock::shared() {
    static InteractionLock lock;
    return lock;
}

bool InteractionLock::tryAcquire() {
    if (isLocked_)
        return false;
    isLocked_ = true;
    return true;
}

void InteractionLock::release() {
    // Capturing this is sound because the lock is a function-local static.
    callLater([this] { isLocked_ = false; });
}
