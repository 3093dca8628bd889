#pragma once

#include "core/call_later.h"

#include <coroutine>
#include <memory>
#include <optional>

// One suspended coroutine waiting for a value. Queues and callbacks share the
// node, never the raw handle: once the awaiting frame is gone (`alive` is
// false) a pending wake-up does nothing.
template <typename T>
struct Waiter {
    explicit Waiter(std::coroutine_handle<> handle) : handle(handle) {}

    std::coroutine_handle<> handle;
    std::optional<T> result;
    bool resolved = false;
    bool alive = true;

    void resume() {
        if (alive)
            handle.resume();
    }

    static void resumeLater(const std::shared_ptr<Waiter>& waiter) {
        callLater([waiter] { waiter->resume(); });
    }
};
