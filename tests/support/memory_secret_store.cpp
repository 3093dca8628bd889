#include "support/memory_secret_store.h"

#include <thread>

bool MemorySecretStore::save(const QString& account, const QString& secret) {
    wait();
    std::lock_guard lock(mutex_);
    if (unavailable_)
        return false;
    secrets_.insert(account, secret);
    return true;
}

std::optional<QString> MemorySecretStore::load(const QString& account) {
    wait();
    std::lock_guard lock(mutex_);
    if (unavailable_ || !secrets_.contains(account))
        return std::nullopt;
    return secrets_.value(account);
}

SecretStore::Removal MemorySecretStore::remove(const QString& account) {
    wait();
    std::lock_guard lock(mutex_);
    if (unavailable_)
        return Removal::failed;
    return secrets_.remove(account) > 0 ? Removal::removed : Removal::nothingThere;
}

void MemorySecretStore::setUnavailable(bool unavailable) {
    std::lock_guard lock(mutex_);
    unavailable_ = unavailable;
}

int MemorySecretStore::itemCount() const {
    std::lock_guard lock(mutex_);
    return int(secrets_.size());
}

void MemorySecretStore::setDelay(std::chrono::milliseconds delay) {
    std::lock_guard lock(mutex_);
    delay_ = delay;
}

void MemorySecretStore::hold() {
    std::lock_guard lock(mutex_);
    held_ = true;
}

void MemorySecretStore::release() {
    {
        std::lock_guard lock(mutex_);
        held_ = false;
    }
    released_.notify_all();
}

void MemorySecretStore::wait() const {
    const std::chrono::milliseconds delay = [this] {
        std::lock_guard lock(mutex_);
        return delay_;
    }();
    std::this_thread::sleep_for(delay);
    std::unique_lock lock(mutex_);
    released_.wait_for(lock, std::chrono::seconds(10), [this] { return !held_; });
}
