#pragma once

// Explicit cancellation for main-thread coroutines. A CancelSource owns the
// right to cancel; CancelTokens are cheap copies that observe it. Both share
// one state, so a token stays valid after its source is gone.

#include <QMetaObject>
#include <QObject>

#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

// Thrown by code that must fail rather than return when its work is cancelled.
class CancelledError : public std::runtime_error {
public:
    CancelledError() : std::runtime_error("cancelled") {}
};

// The state shared by a source and its tokens; `cancelled` fires once.
class CancelState : public QObject {
    Q_OBJECT
public:
    bool isCancelled() const { return cancelled_; }
    void cancel();

signals:
    void cancelled();

private:
    bool cancelled_ = false;
};

// Keeps a callback hooked to a token; unhooks it when destroyed.
class CancelCallback {
public:
    CancelCallback() = default;
    explicit CancelCallback(QMetaObject::Connection connection) : connection_(std::move(connection)) {}
    CancelCallback(CancelCallback&& other) noexcept : connection_(std::exchange(other.connection_, {})) {}
    CancelCallback& operator=(CancelCallback&& other) noexcept;
    CancelCallback(const CancelCallback&) = delete;
    CancelCallback& operator=(const CancelCallback&) = delete;
    ~CancelCallback() { QObject::disconnect(connection_); }

private:
    QMetaObject::Connection connection_;
};

class CancelToken {
public:
    // A token nobody can cancel, for work that runs to its end.
    static CancelToken none() { return CancelToken(); }

    CancelToken() = default;

    bool isCancelled() const { return state_ && state_->isCancelled(); }
    void throwIfCancelled() const;

    // Calls `callback` once, on cancel, for as long as the returned object
    // lives. On a token that is already cancelled it is called at once.
    [[nodiscard]] CancelCallback onCancel(std::function<void()> callback) const;

    // The same, hooked for the lifetime of `context`, as with QObject::connect.
    QMetaObject::Connection onCancel(const QObject* context, std::function<void()> callback) const;

private:
    friend class CancelSource;
    explicit CancelToken(std::shared_ptr<CancelState> state) : state_(std::move(state)) {}

    std::shared_ptr<CancelState> state_;
};

class CancelSource {
public:
    CancelSource();
    // A child: cancelled with `parent`, and also on its own.
    explicit CancelSource(const CancelToken& parent);

    CancelToken token() const { return CancelToken(state_); }
    bool isCancelled() const { return state_->isCancelled(); }

    // Idempotent; callbacks run once, inline, before this returns.
    void cancel();

private:
    std::shared_ptr<CancelState> state_;
};
