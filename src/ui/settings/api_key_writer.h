#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

// Writes API keys to the keyring one at a time per account. A value that
// comes while the account's write is under way waits, replacing any value
// waiting before it, so writes never overtake each other and the last value
// is the one that stays.
class ApiKeyWriter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // An empty value removes the key.
    void write(const QString& account, const QString& value);
    bool isWriting(const QString& account) const { return writing_.contains(account); }

signals:
    // The account's last value is written, or could not be (`stored` false).
    void settled(const QString& account, const QString& value, bool stored);

private:
    QCoro::Task<> drain(QString account);

    QSet<QString> writing_;
    QHash<QString, QString> waiting_;
};
