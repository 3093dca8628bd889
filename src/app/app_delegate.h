#pragma once

#include "characters/character_store.h"
#include "games/game_view_model.h"
#include "llm/provider_store.h"
#include "overlay/notch_overlay_view_model.h"
#include "state/overlay_settings.h"
#include "triggers/character_trigger_config.h"
#include "triggers/trigger_engine.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>

class APICallbacks;
class AgentBrain;
class ConversationEngine;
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
    void startAgentsIfEnabled(bool isInitialLaunch);
    void showOnboarding();
    void showSettingsWindow();

    // The character editor's "Test Now": one think cycle, on a brain of its
    // own while the agent runtime is not started yet.
    void handleTestCharacterTrigger(const std::shared_ptr<Character>& character, const QString& context);
    // The character editor's "Test Conversation", on an engine of its own
    // while the agent runtime is not started yet.
    void handleTestConversationTrigger(const QList<std::shared_ptr<Character>>& participants, const QString& context,
                                       int maxTurns, double pauseBetweenTurns);

    // Requests from a second launch or the desktop entry's actions.
    void handleInstanceRequest(const QString& request);

    NotchOverlayViewModel* viewModel() { return &viewModel_; }
    OverlaySettings* settings() { return &settings_; }
    CharacterStore* characterStore() { return &characterStore_; }
    ProviderStore* providerStore() { return &providerStore_; }
    GameViewModel* gameViewModel() { return &gameViewModel_; }
    TriggerEngine* triggerEngine() { return &triggerEngine_; }
    const std::shared_ptr<AgentBrain>& agentBrain() const { return agentBrain_; }
    const std::shared_ptr<ConversationEngine>& conversationEngine() const { return conversationEngine_; }
    MessageRouter* messageRouter() const { return messageRouter_.get(); }
    TestActions* testActions() const { return testActions_.get(); }
    // What the loopback API's routes call.
    APICallbacks* apiCallbacks() const { return apiCallbacks_.get(); }
    NotchPanelController* panelController() const { return panelController_.get(); }
    StatusBarController* statusBarController() const { return statusBarController_.get(); }
    QWidget* settingsWindow() const { return settingsWindow_; }
    QWidget* onboardingWindow() const { return onboardingWindow_; }
    bool updaterReady() const { return updaterReady_; }
    // Characters handed to the trigger engine by the last agent start.
    const TriggerEngine::CharacterConfigs& enabledCharacters() const { return enabledCharacters_; }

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
    std::shared_ptr<AgentBrain> makeAgentBrain();
    std::shared_ptr<ConversationEngine> makeConversationEngine();
    // The agents' engine, else a temporary one that lives as long as its
    // conversation; none until the panel exists.
    std::shared_ptr<ConversationEngine> conversationEngineForTest();

    // Tray, desktop actions and observers.
    void setupStatusBar();
    void toggleDockIcon();
    void toggleStatusBarIcon();
    void toggleSmallMode();
    void applyStatusBarIconVisibility(bool visible);
    void observePresenceSettings();
    void observeSleepWake();
    void displayConfigurationChanged();
    void didWake();

    NotchOverlayViewModel viewModel_;
    OverlaySettings settings_;
    CharacterStore characterStore_;
    ProviderStore providerStore_;
    TriggerEngine triggerEngine_;
    GameViewModel gameViewModel_;
    std::unique_ptr<PanelInteraction> panelInteraction_;
    std::unique_ptr<GamePresenter> gamePresenter_;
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
    TriggerEngine::CharacterConfigs enabledCharacters_;
    std::shared_ptr<AgentBrain> agentBrain_;
    std::shared_ptr<ConversationEngine> conversationEngine_;
};
