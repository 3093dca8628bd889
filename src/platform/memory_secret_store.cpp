/*
 * Keeps secrets in a hash guarded by one mutex that every call takes. While unavailable_ is set,
 * save, load and remove fail without touching the hash, though itemCount still counts what is
 * stored.
 */
#include "platform/memory_secret_store.h"

bool MemorySecretStore::save(const QString& account, const QString& secret) {
    std::lock_guard lock(mutex_);
    if (unavailable_)
        return false;
    secrets_.insert(account, secret);
    return true;
}

std::optional<QString> MemorySecretStore::load(const QString& account) {
    std::lock_guard lock(mutex_);
    // An absent account yields nullopt rather than the default string that value() would return.
    if (unavailable_ || !secrets_.contains(account))
        return std::nullopt;
    return secrets_.value(account);
}

bool MemorySecretStore::remove(const QString& account) {
    std::lock_guard lock(mutex_);
    return !unavailable_ && secrets_.remove(account) > 0;
}

void MemorySecretStore::setUnavailable(bool unavailable) {
    std::lock_guard lock(mutex_);
    unavailable_ = unavailable;
}

int MemorySecretStore::itemCount() const {
    std::lock_guard lock(mutex_);
    return int(secrets_.size());
}
