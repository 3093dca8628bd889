#pragma once

#include "platform/secret_store.h"

#include <QHash>

#include <chrono>
#include <condition_variable>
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
    // Holds every later call until release(), as a keyring waiting for the
    // user. A call held for ten seconds goes on by itself, so a caller that
    // waits for it shows as a failure rather than a hang.
    void hold();
    void release();
    int itemCount() const;

private:
    void wait() const;

    mutable std::mutex mutex_;
    mutable std::condition_variable released_;
    QHash<QString, QString> secrets_;
    bool unavailable_ = false;
    bool held_ = false;
    std::chrono::milliseconds delay_{0};
};
