#pragma once

#include "platform/secret_store.h"

// Secrets in the desktop's Secret Service (GNOME Keyring, KWallet) through
// libsecret. Items carry the attributes "service" and "account", so
// `secret-tool lookup service com.zuv-notch-ui.keychain account <account>`
// finds them and items stored that way are found here. There is no
// plain-text fallback: without a Secret Service every call fails.
class LibsecretStore : public SecretStore {
public:
    static constexpr const char* serviceName = "com.zuv-notch-ui.keychain";

    bool save(const QString& account, const QString& secret) override;
    std::optional<QString> load(const QString& account) override;
    Removal remove(const QString& account) override;
};
