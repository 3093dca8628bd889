#pragma once

#include <QList>
#include <QWidget>

#include <functional>

class CharacterStore;
class OverlaySettings;
class ProviderStore;
class QStackedLayout;
class TabButton;
class UpdateFeedChecker;

// The settings window's root: a bar of nine tabs over the selected tab's
// content. It hands the stores on to the tabs; the window that holds it is
// kept for the app's life, so the selected tab survives closing.
class SettingsView : public QWidget {
    Q_OBJECT
public:
    static const QStringList tabTitles;

    SettingsView(OverlaySettings* settings, CharacterStore* characterStore, ProviderStore* providerStore,
                 UpdateFeedChecker* updater, std::function<void()> onAgentsChanged, QWidget* parent = nullptr);

    int selectedTab() const { return selectedTab_; }
    // Any value is accepted; one outside the tabs shows the General tab with
    // no button selected.
    void setSelectedTab(int index);

    QWidget* tabContent(int index) const;
    TabButton* tabButton(int index) const { return buttons_.value(index); }

    OverlaySettings* settings() const { return settings_; }
    CharacterStore* characterStore() const { return characterStore_; }
    ProviderStore* providerStore() const { return providerStore_; }
    UpdateFeedChecker* updater() const { return updater_; }
    const std::function<void()>& onAgentsChanged() const { return onAgentsChanged_; }

private:
    QWidget* tabBar();
    static QWidget* scrolling(QWidget* page);

    OverlaySettings* settings_;
    CharacterStore* characterStore_;
    ProviderStore* providerStore_;
    UpdateFeedChecker* updater_;
    std::function<void()> onAgentsChanged_;
    int selectedTab_ = 0;
    QList<TabButton*> buttons_;
    QList<QWidget*> pages_;
    QStackedLayout* content_ = nullptr;
};
