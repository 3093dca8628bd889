#pragma once

#include "platform/secret_store.h"

#include <QHash>

#include <mutex>

// An in-memory secret store for tests; safe to call from worker threads.
class MemorySecretStore : public SecretStore {
public:
    bool save(const QString& account, const QString& secret) override;
    std::optional<QString> load(const QString& account) override;
    bool remove(const QString& account) override;

    // Makes every later call fail, as when no Secret Service runs.
    void setUnavailable(bool unavailable);
    int itemCount() const;

private:
    mutable std::mutex mutex_;
    QHash<QString, QString> secrets_;
    bool unavailable_ = false;
};
