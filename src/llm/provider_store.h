#pragma once

#include "core/pending_save.h"
#include "llm/llm_provider.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

// The configured providers, kept in ~/.zuvapp/providers.json in list order.
// Never throws: failures are logged and the list in memory stays usable; a
// failed save is tried again (PendingSave).
class ProviderStore : public QObject {
    Q_OBJECT
public:
    explicit ProviderStore(QObject* parent = nullptr);

    const QList<LLMProvider*>& providers() const { return providers_; }
    QString storagePath() const { return storagePath_; }

    LLMProvider* provider(const QUuid& id) const;
    LLMProvider* addProvider(const QString& name, const QString& baseURL, LLMProvider::ProviderType type);
    // Removes the provider's key from the Secret Service and every provider
    // with its id. The key goes off the main thread; quitting waits for it.
    void deleteProvider(LLMProvider* provider);
    // Writes the list now, after an edit of one of its providers.
    void save();

signals:
    void providersChanged();

private:
    void load();
    QCoro::Task<> removeKey(QString account);
    void finishPendingKeyRemovals();
    bool write(QString* error) const;

    QList<LLMProvider*> providers_;
    QString storagePath_;
    int pendingKeyRemovals_ = 0;
    PendingSave saved_;
};
