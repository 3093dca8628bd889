#pragma once

// An unbounded stream of values from a producer to a consuming coroutine.
//
//     Channel<Chunk> Transport::stream() {
//         Channel<Chunk> channel;
//         produce(shared_from_this(), channel.sender());   // detached task
//         return channel;
//     }
//     // producer: sender.send(chunk) never waits; sender.close() at the end;
//     //           sender.consumerGone().onCancel(...) aborts the request.
//     // consumer: while (auto chunk = co_await channel.next(token)) { ... }
//
// The consumer owns the Channel; dropping it (or cancel()) tells the producer
// that nobody reads any more. When the last sender is gone the channel closes,
// so a producer that fails cannot leave its consumer waiting for ever.
// Waiters are resumed from the event loop, never inside send() or close().

#include "core/call_later.h"
#include "core/cancel_token.h"
#include "core/waiter.h"

#include <algorithm>
#include <coroutine>
#include <deque>
#include <memory>
#include <optional>

template <typename T>
class ChannelSender;

template <typename T>
class Channel {
    struct State : std::enable_shared_from_this<State> {
        std::deque<T> queue;
        std::deque<std::shared_ptr<Waiter<T>>> waiters;
        CancelSource consumerGone;
        int senders = 0;
        bool closed = false;
        bool deliveryScheduled = false;

        bool finished() const { return closed || consumerGone.isCancelled(); }

        void forget(const std::shared_ptr<Waiter<T>>& waiter) {
            waiters.erase(std::remove(waiters.begin(), waiters.end(), waiter), waiters.end());
        }

        void scheduleDelivery() {
            if (deliveryScheduled || waiters.empty())
                return;
            deliveryScheduled = true;
            callLater([self = this->shared_from_this()] { self->deliver(); });
        }

        // Values are handed over only here, right before the resume, so a
        // waiter that vanished in between never swallows one.
        void deliver() {
            deliveryScheduled = false;
            while (!waiters.empty() && (!queue.empty() || finished())) {
                const auto waiter = waiters.front();
                waiters.pop_front();
                if (!queue.empty()) {
                    waiter->result = std::move(queue.front());
                    queue.pop_front();
                }
                waiter->resolved = true;
                waiter->resume();
            }
        }

        void finish(bool consumerStopped) {
            if (consumerStopped) {
                queue.clear();
                consumerGone.cancel();
            } else {
                closed = true;
            }
            scheduleDelivery();
        }
    };

public:
    class NextAwaiter {
    public:
        NextAwaiter(std::shared_ptr<State> state, CancelToken token)
            : state_(std::move(state)), token_(std::move(token)) {}
        // Awaiters are moved only before they suspend.
        NextAwaiter(NextAwaiter&&) noexcept = default;
        NextAwaiter(const NextAwaiter&) = delete;
        NextAwaiter& operator=(const NextAwaiter&) = delete;
        ~NextAwaiter() {
            if (!waiter_)
                return;
            waiter_->alive = false;
            state_->forget(waiter_);
        }

        bool await_ready() {
            if (token_.isCancelled())
                return true;
            if (!state_->waiters.empty())
                return false;
            if (!state_->queue.empty()) {
                ready_ = std::move(state_->queue.front());
                state_->queue.pop_front();
                return true;
            }
            return state_->finished();
        }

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

        std::optional<T> await_resume() { return waiter_ ? std::move(waiter_->result) : std::move(ready_); }

    private:
        std::shared_ptr<State> state_;
        CancelToken token_;
        std::optional<T> ready_;
        std::shared_ptr<Waiter<T>> waiter_;
        CancelCallback cancelHook_;
    };

    Channel() : state_(std::make_shared<State>()) {}
    Channel(Channel&&) noexcept = default;
    Channel& operator=(Channel&& other) noexcept {
        if (this != &other) {
            cancel();
            state_ = std::move(other.state_);
        }
        return *this;
    }
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;
    ~Channel() { cancel(); }

    ChannelSender<T> sender() const { return ChannelSender<T>(state_); }

    // The next value; std::nullopt once the channel is closed and drained,
    // after cancel(), or when `token` is cancelled first.
    NextAwaiter next(CancelToken token = CancelToken::none()) const { return NextAwaiter(state_, std::move(token)); }

    // The consumer stops reading: queued values are dropped, sends fail and
    // the producer's consumerGone() token fires.
    void cancel() {
        if (state_)
            state_->finish(true);
    }

private:
    friend class ChannelSender<T>;
    std::shared_ptr<State> state_;
};

template <typename T>
class ChannelSender {
public:
    ChannelSender(const ChannelSender& other) : ChannelSender(other.state_) {}
    ChannelSender(ChannelSender&& other) noexcept : state_(std::exchange(other.state_, {})) {}
    ChannelSender& operator=(ChannelSender other) noexcept {
        std::swap(state_, other.state_);
        return *this;
    }
    ~ChannelSender() {
        if (state_ && --state_->senders == 0)
            close();
    }

    // Queues `value` without waiting. False when the channel is closed or its
    // consumer has stopped reading; the value is then dropped.
    bool send(T value) const {
        if (state_->finished())
            return false;
        state_->queue.push_back(std::move(value));
        state_->scheduleDelivery();
        return true;
    }

    // No more values; the consumer still reads what was queued.
    void close() const {
        if (!state_->finished())
            state_->finish(false);
    }

    bool isConsumerGone() const { return state_->consumerGone.isCancelled(); }

    // Cancelled when the consumer stops reading, to hook an abort onto. A hook
    // must not hold a sender: the channel keeps its hooks, so that would keep
    // the channel open for ever.
    CancelToken consumerGone() const { return state_->consumerGone.token(); }

private:
    friend class Channel<T>;
    using State = typename Channel<T>::State;

    explicit ChannelSender(std::shared_ptr<State> state) : state_(std::move(state)) { ++state_->senders; }

    std::shared_ptr<State> state_;
};
