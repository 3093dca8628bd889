/*
 * Builds the root of the settings window: a centred tab bar, a hairline, and a QStackedLayout
 * holding one page per entry of SettingsTabs::all, in that order. Both the buttons and the pages
 * are indexed by int(tab), relying on that order. Long-form tabs are wrapped in a scroll area and
 * the others are added bare. Each tab's view is then placed in its page through tabContent. A
 * button click calls setSelectedTab, which marks that button and raises the matching page.
 */
#include "ui/settings/settings_view.h"

#include "ui/kit/form_parts.h"
#include "ui/kit/wheel_guard.h"
#include "ui/settings/agent_settings_view.h"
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
bool scrolls(SettingsTab tab) {
    return tab == SettingsTab::general || tab == SettingsTab::overlay || tab == SettingsTab::agent;
}

// A margin-free layout makes the tab view fill its page.
void fill(QWidget* page, QWidget* tab) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tab);
}

}  // namespace

SettingsView::SettingsView(AppSettings* settings, ProviderStore* providerStore, UpdateFeedChecker* updater,
                           std::function<void()> onAgentsChanged, QWidget* parent)
    : QWidget(parent),
      settings_(settings),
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
    for (SettingsTab tab : SettingsTabs::all) {
        auto* page = new QWidget;
        // pages_ keeps the bare page even when the stack holds its scroll area, so tabContent
        // returns the widget to fill, not the wrapper.
        pages_.append(page);
        content_->addWidget(scrolls(tab) ? scrolling(page) : page);
    }
    // Stretch factor 1 gives the content all the height left under the bar.
    column->addWidget(host, 1);
    fill(tabContent(SettingsTab::general), new GeneralSettingsView(settings_, updater_));
    fill(tabContent(SettingsTab::overlay), new OverlaySettingsView(settings_));
    fill(tabContent(SettingsTab::agent), new AgentSettingsView(settings_));
    fill(tabContent(SettingsTab::providers), new ProvidersSettingsView(providerStore_, onAgentsChanged_));
    fill(tabContent(SettingsTab::api), new APIDocsView(settings_));
    // Called after every page exists, so the first button is marked and page 0 raised.
    setSelectedTab(SettingsTab::general);
}

QWidget* SettingsView::tabBar() {
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setSpacing(0);
    row->setContentsMargins(16, 12, 16, 0);
    // Stretches on both sides centre the buttons in the bar.
    row->addStretch();
    for (SettingsTab tab : SettingsTabs::all) {
        auto* button = new TabButton(SettingsTabs::title(tab), bar);
        button->setObjectName(QStringLiteral("tab-") + SettingsTabs::title(tab));
        connect(button, &TabButton::clicked, this, [this, tab] { setSelectedTab(tab); });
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
    // An always-on scroll bar keeps the page width the same whether or not the content overflows.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    new WheelGuard(page);
    scroll->setWidget(page);
    return scroll;
}

QWidget* SettingsView::tabContent(SettingsTab tab) const {
    const int index = int(tab);
    // An index outside the pages falls back to the first page; QList::value yields null if pages_
    // is empty.
    return pages_.value(index < 0 || index >= pages_.size() ? 0 : index);
}

void SettingsView::setSelectedTab(SettingsTab tab) {
    selectedTab_ = tab;
    const int index = int(tab);
    const bool inRange = index >= 0 && index < buttons_.size();
    for (int i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setSelected(inRange && i == index);
    // E.g. with five buttons, a value of 7 marks no button and shows page 0.
    content_->setCurrentIndex(inRange ? index : 0);
}

#include "moc_settings_view.cpp"
