/*
 * Builds the Providers tab as one titled section: an intro label, an empty-state label, a vertical
 * list of provider rows, and a footer with an add button and a count. The constructor connects the
 * store's providersChanged signal to showProviders and also calls it once, so the list is filled
 * at start and rebuilt after each store change. showProviders keys rows by provider id in rows_.
 * It deletes rows whose provider has gone and creates rows only for ids it has not seen. All rows
 * share the one ApiKeyWriter owned by the view and the onAgentsChanged callback.
 */
#include "ui/settings/providers_settings_view.h"

#include "llm/provider_store.h"
#include "ui/kit/form_parts.h"
#include "ui/kit/settings_section.h"
#include "ui/kit/text_kit.h"
#include "ui/settings/api_key_writer.h"
#include "ui/settings/provider_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

using TextKit::Tone;

ProvidersSettingsView::ProvidersSettingsView(ProviderStore* providerStore, std::function<void()> onAgentsChanged,
                                             QWidget* parent)
    : ScrollingTab(parent),
      providerStore_(providerStore),
      onAgentsChanged_(std::move(onAgentsChanged)),
      keyWriter_(new ApiKeyWriter(this)) {
    auto* section = new SettingsSection(QStringLiteral("LLM PROVIDERS"));
    QVBoxLayout* items = section->content();
    items->setSpacing(14);
    items->addWidget(TextKit::label(QStringLiteral("Configure API providers that your characters can use. Each "
                                                   "character picks a provider and model in its own settings."),
                                    TextKit::font(12), Tone::secondary));
    empty_ = TextKit::label(QStringLiteral("No providers configured yet."), TextKit::font(12), Tone::tertiary);
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setContentsMargins(0, 8, 0, 8);
    items->addWidget(empty_);
    list_ = new QVBoxLayout;
    list_->setSpacing(14);
    items->addLayout(list_);
    items->addWidget(FormParts::divider(0.5));

    auto* footer = new QHBoxLayout;
    QPushButton* add = FormParts::smallButton(
        FormParts::icon("list-add", QStyle::SP_FileDialogNewFolder), QStringLiteral("Add Provider"), [this] {
            providerStore_->addProvider(QStringLiteral("New Provider"),
                                        QString::fromLatin1(LLMProvider::anthropicBaseURL),
                                        LLMProvider::ProviderType::anthropic);
        });
    add->setObjectName(QStringLiteral("addProvider"));
    add->setFont(TextKit::font(12, QFont::Medium));
    footer->addWidget(add);
    footer->addStretch();
    count_ = TextKit::label({}, TextKit::monospaceFont(11), Tone::tertiary);
    count_->setObjectName(QStringLiteral("providerCount"));
    count_->setWordWrap(false);
    footer->addWidget(count_);
    items->addLayout(footer);

    column()->addWidget(section);
    column()->addStretch();
    connect(providerStore_, &ProviderStore::providersChanged, this, &ProvidersSettingsView::showProviders);
    // The connect above only covers later changes, so this call fills the list for providers
    // already in the store.
    showProviders();
}

// Rows are kept for providers that stay, so an open editor and its fetch
// survive another provider being added or deleted.
void ProvidersSettingsView::showProviders() {
    const QList<LLMProvider*>& providers = providerStore_->providers();
    QSet<QUuid> present;
    for (const LLMProvider* provider : providers)
        present.insert(provider->id());
    for (auto it = rows_.begin(); it != rows_.end();) {
        if (present.contains(it.key())) {
            ++it;
            continue;
        }
        // Hidden at once so it leaves the screen now, while deleteLater defers destruction to the
        // event loop, so the row still exists until control returns there.
        it.value()->hide();
        it.value()->deleteLater();
        it = rows_.erase(it);
    }
    for (LLMProvider* provider : providers) {
        // operator[] inserts a null pointer for an id not yet in rows_, so a row is built only
        // then; existing rows keep their editor state.
        ProviderRow*& row = rows_[provider->id()];
        if (!row)
            row = new ProviderRow(provider, providerStore_, keyWriter_, onAgentsChanged_);
        // Removing and re-adding moves each row to the end, so after the loop the layout follows
        // the store's order; e.g. store order B, A with rows laid out A, B ends as B then A.
        list_->removeWidget(row);
        list_->addWidget(row);
    }
    empty_->setVisible(providers.isEmpty());
    // With three providers this reads "3 provider(s)".
    count_->setText(QStringLiteral("%1 provider(s)").arg(providers.size()));
}

#include "moc_providers_settings_view.cpp"
