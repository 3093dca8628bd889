#pragma once

// Makes think cycles exclusive across the whole process, whatever brain runs
// them: a cycle that finds the lock held is skipped, never queued. No owner,
// no queue. Main thread only.
class InteractionLock {
public:
    static InteractionLock& shared();

    // False when the lock is already held.
    bool tryAcquire();
    // Frees the lock from the event loop once the current work has returned,
    // so a cycle started by the one that just ended still finds it held.
    void release();
    bool isLocked() const { return isLocked_; }

private:
    InteractionLock() = default;

    bool isLocked_ = false;
};
