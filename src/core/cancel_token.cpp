/*
 * One-shot cancellation: a CancelSource makes a shared CancelState, tokens copy its pointer, and
 * cancel() sets the flag and emits `cancelled` just once. Callbacks ride Qt connections to that
 * signal. A token that is already cancelled runs its callback at once, because the signal will not
 * fire again. A child source follows its parent's signal through a weak pointer.
 */
#include "core/cancel_token.h"

void CancelState::cancel() {
    if (cancelled_)
        return;
    cancelled_ = true;
    emit cancelled();
}

CancelCallback& CancelCallback::operator=(CancelCallback&& other) noexcept {
    if (this != &other) {
        QObject::disconnect(connection_);
        // Emptying the moved-from connection keeps its destructor from unhooking the callback this
        // object now owns.
        connection_ = std::exchange(other.connection_, {});
    }
    return *this;
}

void CancelToken::throwIfCancelled() const {
    if (isCancelled())
        throw CancelledError();
}

CancelCallback CancelToken::onCancel(std::function<void()> callback) const {
    if (!state_)
        return {};
    if (state_->isCancelled()) {
        callback();
        return {};
    }
    return CancelCallback(QObject::connect(state_.get(), &CancelState::cancelled, std::move(callback)));
}

QMetaObject::Connection CancelToken::onCancel(const QObject* context, std::function<void()> callback) const {
    if (!state_)
        return {};
    if (state_->isCancelled()) {
        callback();
        return {};
    }
    return QObject::connect(state_.get(), &CancelState::cancelled, context, std::move(callback));
}

CancelSource::CancelSource() : state_(std::make_shared<CancelState>()) {
}

CancelSource::CancelSource(const CancelToken& parent) : CancelSource() {
    if (parent.isCancelled()) {
        state_->cancel();
        return;
    }
    // A default token has no state and is never cancelled, so such a child is cancelled only on
    // its own.
    if (!parent.state_)
        return;
    // Weak, so a parent that outlives its children does not keep them alive.
    QObject::connect(parent.state_.get(), &CancelState::cancelled, state_.get(),
                     [weak = std::weak_ptr<CancelState>(state_)] {
                         if (const auto state = weak.lock())
                             state->cancel();
                     });
}

void CancelSource::cancel() {
    // A callback may drop the last other holder of the state, or this source.
    const auto keep = state_;
    keep->cancel();
}

#include "moc_cancel_token.cpp"
