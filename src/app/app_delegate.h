#pragma once

#include "characters/character_store.h"
#include "games/game_view_model.h"
#include "llm/provider_store.h"
#include "overlay/notch_overlay_view_model.h"
#include "state/app_settings.h"
#include "ui/character_editor/character_test_triggers.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>

class APICallbacks;
class AgentRuntime;
class GamePresenter;
class GlobalHotKey;
class MessageRouter;
class NotchPanelController;
class OnboardingView;
class PanelInteraction;
class SleepWatcher;
class StatusBarController;
class TestActions;
class UpdateFeedChecker;

// The composition root: creates and owns every long-lived object, runs the
// launch sequence and wires the subsystems together. What requests, composed
// messages and test actions do lives in the objects it wires. Main thread only.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    explicit AppDelegate(QObject* parent = nullptr);
    // With another update feed than the one built in.
    explicit AppDelegate(QUrl updateFeedURL, QObject* parent = nullptr);
    ~AppDelegate() override;

    void applicationDidFinishLaunching();
    void updateDockIconVisibility();
    void finishLaunch();
    void showOnboarding();
    void showSettingsWindow();

    // What the character editor's test buttons call: the agent runtime.
    CharacterTestTriggers characterTestTriggers();

    // Requests from a second launch or the desktop entry's actions.
    void handleInstanceRequest(const QString& request);

    NotchOverlayViewModel* viewModel() { return &viewModel_; }
    AppSettings* settings() { return &settings_; }
    CharacterStore* characterStore() { return &characterStore_; }
    ProviderStore* providerStore() { return &providerStore_; }
    GameViewModel* gameViewModel() { return &gameViewModel_; }
    AgentRuntime* agentRuntime() const { return agentRuntime_.get(); }
    MessageRouter* messageRouter() const { return messageRouter_.get(); }
    TestActions* testActions() const { return testActions_.get(); }
    // What the loopback API's routes call.
    APICallbacks* apiCallbacks() const { return apiCallbacks_.get(); }
    NotchPanelController* panelController() const { return panelController_.get(); }
    StatusBarController* statusBarController() const { return statusBarController_.get(); }
    QWidget* settingsWindow() const { return settingsWindow_; }
    QWidget* onboardingWindow() const { return onboardingWindow_; }
    bool updaterReady() const { return updaterReady_; }

private:
    // Launch steps.
    void registerPixelFont();
    void startUpdater();
    void createPanel();
    void startAPIServer();
    void registerHotKey();
    QCoro::Task<> storeOnboardingKey(QString key);
    // Completed, or closed for later: either way the launch finishes, once.
    void endOnboarding(bool completed);

    // Tray, desktop actions and observers.
    void setupStatusBar();
    void toggleDockIcon();
    void toggleStatusBarIcon();
    void toggleSmallMode();
    void applyStatusBarIconVisibility(bool visible);
    void observePresenceSettings();
    void observeSleepWake();

    NotchOverlayViewModel viewModel_;
    AppSettings settings_;
    CharacterStore characterStore_;
    ProviderStore providerStore_;
    GameViewModel gameViewModel_;
    std::unique_ptr<PanelInteraction> panelInteraction_;
    std::unique_ptr<GamePresenter> gamePresenter_;
    std::unique_ptr<AgentRuntime> agentRuntime_;
    std::unique_ptr<APICallbacks> apiCallbacks_;
    std::unique_ptr<MessageRouter> messageRouter_;
    std::unique_ptr<TestActions> testActions_;
    std::unique_ptr<NotchPanelController> panelController_;
    QPointer<QWidget> settingsWindow_;
    std::unique_ptr<GlobalHotKey> hotKey_;
    std::unique_ptr<StatusBarController> statusBarController_;
    QPointer<QWidget> onboardingWindow_;
    QPointer<OnboardingView> onboardingView_;
    QUrl updateFeedURL_;
    bool updaterReady_ = false;
    std::unique_ptr<UpdateFeedChecker> updater_;
    std::unique_ptr<SleepWatcher> sleepWatcher_;
};
