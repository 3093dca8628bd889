#pragma once

#include "ui/kit/settings_pages.h"

#include <QList>
#include <QWidget>

#include <functional>

class AppSettings;
class ProviderStore;
class QStackedLayout;
class TabButton;
class UpdateFeedChecker;

// The settings window's root: a bar of nine tabs over the selected tab's
// content. It hands the stores on to the tabs it builds; the window that
// holds it is kept for the app's life, so the selected tab survives closing.
class SettingsView : public QWidget, public SettingsPages {
    Q_OBJECT
public:
    SettingsView(AppSettings* settings, ProviderStore* providerStore, UpdateFeedChecker* updater,
                 std::function<void()> onAgentsChanged, QWidget* parent = nullptr);

    SettingsTab selectedTab() const { return selectedTab_; }
    // Any value is accepted; one outside the tabs shows the General tab with
    // no button selected.
    void setSelectedTab(SettingsTab tab);

    QWidget* tabContent(SettingsTab tab) const override;
    TabButton* tabButton(SettingsTab tab) const { return buttons_.value(int(tab)); }

private:
    QWidget* tabBar();
    static QWidget* scrolling(QWidget* page);

    AppSettings* settings_;
    ProviderStore* providerStore_;
    UpdateFeedChecker* updater_;
    std::function<void()> onAgentsChanged_;
    SettingsTab selectedTab_ = SettingsTab::general;
    QList<TabButton*> buttons_;
    QList<QWidget*> pages_;
    QStackedLayout* content_ = nullptr;
};
