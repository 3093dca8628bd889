#pragma once

#include "platform/secret_store.h"

#include <QHash>

#include <chrono>
#include <mutex>

// An in-memory secret store for tests; safe to call from worker threads.
class MemorySecretStore : public SecretStore {
public:
    bool save(const QString& account, const QString& secret) override;
    std::optional<QString> load(const QString& account) override;
    Removal remove(const QString& account) override;

    // Makes every later call fail, as when no Secret Service runs.
    void setUnavailable(bool unavailable);
    // Makes every later call take this long, as when the keyring waits for
    // the user to unlock it.
    void setDelay(std::chrono::milliseconds delay);
    int itemCount() const;

private:
    void wait() const;

    mutable std::mutex mutex_;
    QHash<QString, QString> secrets_;
    bool unavailable_ = false;
    std::chrono::milliseconds delay_{0};
};
