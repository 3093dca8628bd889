#include "platform/libsecret_store.h"

#include <libsecret/secret.h>

namespace {

// The generic schema that `secret-tool store` writes too, so saving over a
// key the user stored from a terminal replaces it instead of adding a twin.
// Lookups ignore the schema name, so any item with our attributes is found.
const SecretSchema* apiKeySchema()
{
    static const SecretSchema schema = {
        "org.freedesktop.Secret.Generic",
        SECRET_SCHEMA_DONT_MATCH_NAME,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    return &schema;
}

void dropError(GError* error)
{
    if (error)
        g_error_free(error);
}

} // namespace

bool LibsecretStore::save(const QString& account, const QString& secret)
{
    const QByteArray accountUtf8 = account.toUtf8();
    const QByteArray secretUtf8 = secret.toUtf8();
    const QByteArray label = QByteArrayLiteral("Zuv Zeviv UI: ") + accountUtf8;
    GError* error = nullptr;
    const gboolean stored = secret_password_store_sync(apiKeySchema(), SECRET_COLLECTION_DEFAULT, label.constData(),
                                                       secretUtf8.constData(), nullptr, &error, "service",
                                                       serviceName, "account", accountUtf8.constData(), nullptr);
    dropError(error);
    return stored && !error;
}

std::optional<QString> LibsecretStore::load(const QString& account)
{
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

bool LibsecretStore::remove(const QString& account)
{
    const QByteArray accountUtf8 = account.toUtf8();
    GError* error = nullptr;
    const gboolean removed = secret_password_clear_sync(apiKeySchema(), nullptr, &error, "service", serviceName,
                                                        "account", accountUtf8.constData(), nullptr);
    dropError(error);
    return removed;
}
