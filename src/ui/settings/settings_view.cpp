#include "ui/settings/settings_view.h"

#include "ui/kit/form_parts.h"
#include "ui/kit/wheel_guard.h"
#include "ui/settings/agent_settings_tab.h"
#include "ui/settings/api_docs_view.h"
#include "ui/settings/general_settings_view.h"
#include "ui/settings/overlay_settings_view.h"
#include "ui/settings/providers_settings_view.h"
#include "ui/settings/tab_button.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// General, Overlay and Agent are long forms and scroll; the others manage
// their own space.
constexpr int kLastScrollingTab = 2;

void fill(QWidget* page, QWidget* tab) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tab);
}

}  // namespace

const QStringList SettingsView::tabTitles = {
    QStringLiteral("General"),    QStringLiteral("Overlay"),   QStringLiteral("Agent"),
    QStringLiteral("Characters"), QStringLiteral("Providers"), QStringLiteral("Logs"),
    QStringLiteral("History"),    QStringLiteral("Usage"),     QStringLiteral("API")};

SettingsView::SettingsView(OverlaySettings* settings, CharacterStore* characterStore, ProviderStore* providerStore,
                           UpdateFeedChecker* updater, std::function<void()> onAgentsChanged, QWidget* parent)
    : QWidget(parent),
      settings_(settings),
      characterStore_(characterStore),
      providerStore_(providerStore),
      updater_(updater),
      onAgentsChanged_(std::move(onAgentsChanged)) {
    auto* column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(tabBar());
    column->addSpacing(8);
    column->addWidget(FormParts::hairline(this));
    auto* host = new QWidget(this);
    content_ = new QStackedLayout(host);
    for (int i = 0; i < tabTitles.size(); ++i) {
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("page-") + tabTitles[i]);
        pages_.append(page);
        content_->addWidget(i <= kLastScrollingTab ? scrolling(page) : page);
    }
    column->addWidget(host, 1);
    fill(pages_[tabTitles.indexOf(QStringLiteral("General"))], new GeneralSettingsView(settings_, updater_));
    fill(pages_[tabTitles.indexOf(QStringLiteral("Overlay"))], new OverlaySettingsView(settings_));
    fill(pages_[tabTitles.indexOf(QStringLiteral("Agent"))], new AgentSettingsTab(settings_));
    fill(pages_[tabTitles.indexOf(QStringLiteral("Providers"))],
         new ProvidersSettingsView(providerStore_, onAgentsChanged_));
    fill(pages_[tabTitles.indexOf(QStringLiteral("API"))], new APIDocsView(settings_));
    setSelectedTab(0);
}

QWidget* SettingsView::tabBar() {
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setSpacing(0);
    row->setContentsMargins(16, 12, 16, 0);
    row->addStretch();
    for (int i = 0; i < tabTitles.size(); ++i) {
        auto* button = new TabButton(tabTitles[i], bar);
        button->setObjectName(QStringLiteral("tab-") + tabTitles[i]);
        connect(button, &TabButton::clicked, this, [this, i] { setSelectedTab(i); });
        buttons_.append(button);
        row->addWidget(button, 0, Qt::AlignVCenter);
    }
    row->addStretch();
    return bar;
}

QWidget* SettingsView::scrolling(QWidget* page) {
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    new WheelGuard(page);
    scroll->setWidget(page);
    return scroll;
}

QWidget* SettingsView::tabContent(int index) const {
    return pages_.value(index < 0 || index >= pages_.size() ? 0 : index);
}

void SettingsView::setSelectedTab(int index) {
    selectedTab_ = index;
    const bool inRange = index >= 0 && index < buttons_.size();
    for (int i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setSelected(inRange && i == index);
    content_->setCurrentIndex(inRange ? index : 0);
}
