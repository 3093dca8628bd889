/*
 * Serializes keyring writes per account: write stores the newest value in waiting_ and starts
 * drain only when none runs for that account; drain writes values until none is waiting, then
 * emits settled.
 */
#include "ui/settings/api_key_writer.h"

#include "platform/keychain_helper.h"

#include <QPointer>

namespace {

// An empty value deletes the key; any removal result except failed counts as stored.
QCoro::Task<bool> writeKey(QString account, QString value) {
    if (value.isEmpty())
        co_return co_await KeychainHelper::removeAsync(account) != SecretStore::Removal::failed;
    co_return co_await KeychainHelper::saveAsync(account, value);
}

}  // namespace

void ApiKeyWriter::write(const QString& account, const QString& value) {
    waiting_.insert(account, value);
    if (!writing_.contains(account))
        drain(account);
}

QCoro::Task<> ApiKeyWriter::drain(QString account) {
    QPointer<ApiKeyWriter> self(this);
    writing_.insert(account);
    while (true) {
        const QString value = waiting_.take(account);
        const bool stored = co_await writeKey(account, value);
        // Returns quietly if the writer was destroyed while the write was pending.
        if (!self)
            co_return;
        if (!waiting_.contains(account)) {
            writing_.remove(account);
            emit settled(account, value, stored);
            co_return;
        }
    }
}

#include "moc_api_key_writer.cpp"
