#pragma once

#include "ui/kit/scrolling_tab.h"

#include <QHash>
#include <QUuid>

#include <functional>

class ApiKeyWriter;
class ProviderRow;
class ProviderStore;
class QLabel;
class QVBoxLayout;

// The Providers tab: every configured model service, each editable in its
// row, with a button that adds one. A row lives as long as its provider
// stays in the store.
class ProvidersSettingsView : public ScrollingTab {
    Q_OBJECT
public:
    ProvidersSettingsView(ProviderStore* providerStore, std::function<void()> onAgentsChanged,
                          QWidget* parent = nullptr);

    ProviderRow* row(const QUuid& providerID) const { return rows_.value(providerID); }

private:
    void showProviders();

    ProviderStore* providerStore_;
    std::function<void()> onAgentsChanged_;
    ApiKeyWriter* keyWriter_;
    QVBoxLayout* list_ = nullptr;
    QLabel* empty_ = nullptr;
    QLabel* count_ = nullptr;
    QHash<QUuid, ProviderRow*> rows_;
};
