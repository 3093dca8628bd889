#pragma once

// A value delivered once, awaited by coroutines:
//
//     OneShot<QString> answer;
//     viewModel->setAnswerSlot(answer);           // copies share one state
//     QString text = co_await answer;             // waits for fulfil()
//     std::optional<QString> maybe = co_await answer.wait(token);  // nullopt on cancel
//     QString sure = co_await answer.waitOrThrow(token);           // CancelledError on cancel
//
// The first fulfil() wins. Waiters are resumed from the event loop, never
// inside the caller of fulfil(). Whichever comes first, the value or the
// token's cancellation, decides what a waiter gets.

#include "core/cancel_token.h"
#include "core/waiter.h"

#include <algorithm>
#include <coroutine>
#include <memory>
#include <optional>
#include <vector>

template <typename T>
class OneShot {
    struct State {
        std::optional<T> value;
        std::vector<std::shared_ptr<Waiter<T>>> waiters;

        void forget(const std::shared_ptr<Waiter<T>>& waiter) {
            waiters.erase(std::remove(waiters.begin(), waiters.end(), waiter), waiters.end());
        }
    };

public:
    template <bool Optional>
    class Awaiter {
    public:
        Awaiter(std::shared_ptr<State> state, CancelToken token) : state_(std::move(state)), token_(std::move(token)) {}
        // Awaiters are moved only before they suspend.
        Awaiter(Awaiter&&) noexcept = default;
        Awaiter(const Awaiter&) = delete;
        Awaiter& operator=(const Awaiter&) = delete;
        ~Awaiter() {
            if (!waiter_)
                return;
            waiter_->alive = false;
            state_->forget(waiter_);
        }

        bool await_ready() const { return state_->value.has_value() || token_.isCancelled(); }

        void await_suspend(std::coroutine_handle<> handle) {
            waiter_ = std::make_shared<Waiter<T>>(handle);
            state_->waiters.push_back(waiter_);
            cancelHook_ = token_.onCancel([state = state_, waiter = waiter_] {
                if (waiter->resolved)
                    return;
                waiter->resolved = true;
                state->forget(waiter);
                Waiter<T>::resumeLater(waiter);
            });
        }

        auto await_resume() {
            std::optional<T> result = waiter_ ? std::move(waiter_->result) : state_->value;
            if constexpr (Optional) {
                return result;
            } else {
                if (!result)
                    throw CancelledError();
                return std::move(*result);
            }
        }

    private:
        std::shared_ptr<State> state_;
        CancelToken token_;
        std::shared_ptr<Waiter<T>> waiter_;
        CancelCallback cancelHook_;
    };

    OneShot() : state_(std::make_shared<State>()) {}

    // True for the call that set the value; later calls change nothing.
    bool fulfil(T value) const {
        if (state_->value)
            return false;
        state_->value = std::move(value);
        for (const auto& waiter : std::exchange(state_->waiters, {})) {
            waiter->result = *state_->value;
            waiter->resolved = true;
            Waiter<T>::resumeLater(waiter);
        }
        return true;
    }

    bool isFulfilled() const { return state_->value.has_value(); }

    // Ends with std::nullopt when `token` is cancelled before the value comes.
    Awaiter<true> wait(CancelToken token) const { return Awaiter<true>(state_, std::move(token)); }

    // Throws CancelledError when `token` is cancelled before the value comes.
    Awaiter<false> waitOrThrow(CancelToken token) const { return Awaiter<false>(state_, std::move(token)); }

    Awaiter<false> operator co_await() const { return Awaiter<false>(state_, CancelToken::none()); }

private:
    std::shared_ptr<State> state_;
};
