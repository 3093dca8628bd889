#include "platform/libsecret_store.h"

#include <libsecret/secret.h>

namespace {

// Lookups and deletes ignore the schema name, so any item with our two
// attributes is found, however it was stored.
const SecretSchema* apiKeySchema() {
    static const SecretSchema schema = {
        "com.zuv-notch-ui.keychain",
        SECRET_SCHEMA_DONT_MATCH_NAME,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };
    return &schema;
}

void dropError(GError* error) {
    if (error)
        g_error_free(error);
}

}  // namespace

bool LibsecretStore::save(const QString& account, const QString& secret) {
    const QByteArray accountUtf8 = account.toUtf8();
    const QByteArray secretUtf8 = secret.toUtf8();
    const QByteArray label = QByteArrayLiteral("Zuv Zeviv UI: ") + accountUtf8;
    // Stored without a schema attribute, exactly as `secret-tool store` does,
    // so the Secret Service's replace-on-store matches an item typed in a
    // terminal as well as our own: one item per account, replaced in one step.
    GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(attributes, const_cast<char*>("service"), const_cast<char*>(serviceName));
    g_hash_table_insert(attributes, const_cast<char*>("account"), const_cast<char*>(accountUtf8.constData()));
    SecretValue* value = secret_value_new(secretUtf8.constData(), secretUtf8.size(), "text/plain");
    GError* error = nullptr;
    const gboolean stored = secret_service_store_sync(nullptr, nullptr, attributes, SECRET_COLLECTION_DEFAULT,
                                                      label.constData(), value, nullptr, &error);
    const bool failed = error != nullptr;
    dropError(error);
    secret_value_unref(value);
    g_hash_table_unref(attributes);
    return stored && !failed;
}

std::optional<QString> LibsecretStore::load(const QString& account) {
    const QByteArray accountUtf8 = account.toUtf8();
    GError* error = nullptr;
    gchar* secret = secret_password_lookup_sync(apiKeySchema(), nullptr, &error, "service", serviceName, "account",
                                                accountUtf8.constData(), nullptr);
    dropError(error);
    if (!secret)
        return std::nullopt;
    const QByteArray bytes(secret);
    secret_password_free(secret);
    QString text = QString::fromUtf8(bytes);
    if (text.toUtf8() != bytes)
        return std::nullopt;
    return text;
}

// libsecret answers false both when nothing matched and when the removal
// failed; only the error tells them apart.
SecretStore::Removal LibsecretStore::remove(const QString& account) {
    const QByteArray accountUtf8 = account.toUtf8();
    GError* error = nullptr;
    const gboolean removed = secret_password_clear_sync(apiKeySchema(), nullptr, &error, "service", serviceName,
                                                        "account", accountUtf8.constData(), nullptr);
    const bool failed = error != nullptr;
    dropError(error);
    if (failed)
        return Removal::failed;
    return removed ? Removal::removed : Removal::nothingThere;
}
