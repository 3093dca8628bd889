/*
 * ProbeCoroutine is a move-only owner of a coroutine that runs at once until it first suspends and
 * then stays suspended at its end. This lets done(), value() and error() be read after it
 * finishes. The promise stores the returned value or the escaping exception; destroy() frees the
 * frame early, and the destructor calls it.
 */
#pragma once

#include <coroutine>
#include <exception>
#include <optional>
#include <utility>

// A minimal eager coroutine the test owns outright: it can be inspected while
// suspended and destroyed mid-wait, which QCoro::Task does not allow.
template <typename T>
class ProbeCoroutine {
public:
    struct promise_type {
        std::optional<T> value;
        std::exception_ptr error;

        ProbeCoroutine get_return_object() { return ProbeCoroutine(Handle::from_promise(*this)); }
        std::suspend_never initial_suspend() noexcept { return {}; }
        // Suspending at the end keeps the promise alive for value() and error() until destroy().
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_value(T result) { value = std::move(result); }
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    ProbeCoroutine(ProbeCoroutine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    ProbeCoroutine& operator=(ProbeCoroutine&&) = delete;
    ~ProbeCoroutine() { destroy(); }

    bool done() const { return handle_ && handle_.done(); }
    // Valid only while the handle is held; after destroy() or a move the handle is empty.
    const std::optional<T>& value() const { return handle_.promise().value; }
    std::exception_ptr error() const { return handle_.promise().error; }

    void destroy() {
        if (handle_)
            std::exchange(handle_, {}).destroy();
    }

private:
    explicit ProbeCoroutine(Handle handle) : handle_(handle) {}
    Handle handle_;
};
