#pragma once

#include <QString>

#include <optional>

// A store of secrets by account name under the app's one service. Calls may
// block on the desktop's secret service, so keep them off the main thread
// (KeychainHelper's async calls do that).
class SecretStore {
public:
    // A removal that found nothing has reached its goal as well as one that
    // removed something; only a failure leaves a secret behind.
    enum class Removal { removed, nothingThere, failed };

    virtual ~SecretStore() = default;

    // Replaces any existing secret of the account in one step, so a failed
    // save leaves the old secret in place.
    virtual bool save(const QString& account, const QString& secret) = 0;
    virtual std::optional<QString> load(const QString& account) = 0;
    virtual Removal remove(const QString& account) = 0;
};
