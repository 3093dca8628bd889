#pragma once

#include "platform/secret_store.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

// API keys by account ("provider.<id>.apiKey"). The async calls run the
// store on a worker thread and resume on the caller's thread, so a slow or
// prompting Secret Service never freezes the UI; the plain calls block and
// suit only places that already run off the main thread or must answer now.
// Failures are reported by the results, never logged: nothing here may put
// a key into a log.
class KeychainHelper {
public:
    static bool save(const QString& key, const QString& value);
    static std::optional<QString> load(const QString& key);
    static SecretStore::Removal remove(const QString& key);

    static QCoro::Task<bool> saveAsync(QString key, QString value);
    static QCoro::Task<std::optional<QString>> loadAsync(QString key);
    static QCoro::Task<SecretStore::Removal> removeAsync(QString key);

    // Tests install an in-memory store; nullptr goes back to the Secret Service.
    static void setStore(std::shared_ptr<SecretStore> store);
    static std::shared_ptr<SecretStore> store();
};
