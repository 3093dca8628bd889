#pragma once

#include "api/local_overlay_api_server.h"
#include "overlay/notch_overlay_view_model.h"
#include "state/overlay_settings.h"
#include "characters/character_store.h"
#include "games/game_view_model.h"
#include "llm/provider_store.h"
#include "triggers/character_trigger_config.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <variant>

class GlobalHotKey;
class NotchPanelController;
class OnboardingView;
class SettingsView;
class SleepWatcher;
class StatusBarController;
class UpdateFeedChecker;

// The composition root: creates and owns every long-lived object, runs the
// launch sequence and wires the subsystems together (API callbacks, compose
// routing, tray menu, observers). Main thread only.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    explicit AppDelegate(QObject* parent = nullptr);
    ~AppDelegate() override;

    void applicationDidFinishLaunching();
    void updateDockIconVisibility();
    void finishLaunch();
    void startAgentsIfEnabled(bool isInitialLaunch);
    void showOnboarding();
    void showSettingsWindow();

    // Requests from a second launch or the desktop entry's actions.
    void handleInstanceRequest(const QString& request);

    // Composed messages and test actions.
    void openCompose();
    void routeUserMessage(const QString& text, const QList<QByteArray>& images);
    void sendTestPayload();
    void sendTestChat();
    void sendFollowUpChat();
    void sendTestConversation();
    void testTicTacToe();
    void testSnake();
    void testHangman();
    void toggleSmallMode();

    NotchOverlayViewModel* viewModel() { return &viewModel_; }
    OverlaySettings* settings() { return &settings_; }
    CharacterStore* characterStore() { return &characterStore_; }
    ProviderStore* providerStore() { return &providerStore_; }
    GameViewModel* gameViewModel() { return &gameViewModel_; }
    NotchPanelController* panelController() const { return panelController_.get(); }
    StatusBarController* statusBarController() const { return statusBarController_.get(); }
    QWidget* settingsWindow() const { return settingsWindow_; }
    QWidget* onboardingWindow() const { return onboardingWindow_; }
    bool updaterReady() const { return updaterReady_; }
    // Characters handed to the trigger engine by the last agent start.
    const QList<std::pair<std::shared_ptr<Character>, CharacterTriggerConfig>>& enabledCharacters() const {
        return enabledCharacters_;
    }

private:
    struct ResolvedCharacter {
        QString name;
        QString accentHex;
        std::optional<QString> imageBase64;
    };
    // What a long poll started, so its withdrawal can end it.
    struct ListenPoll {
        quint64 handlerId;
    };
    struct ChatPoll {
        quint64 chatId;
    };
    struct GamePoll {};
    using PollWork = std::variant<ListenPoll, ChatPoll, GamePoll>;

    // Launch steps.
    void registerPixelFont();
    void startUpdater();
    void createPanel();
    void startAPIServer();
    void registerHotKey();
    void storeOnboardingKey(const QString& key);

    // Local API callbacks.
    LocalOverlayAPIServer::Callbacks apiCallbacks();
    std::optional<ResolvedCharacter> resolveCharacter(const QString& name, const std::optional<QString>& face) const;
    template <typename Request>
    Request completedFromCharacter(Request request) const;
    void onOverlay(const OverlayAPIRequest& request);
    void onCollapse();
    void onClear();
    void onChat(const ChatAPIRequest& request, APIReply reply);
    void onListen(APIReply reply);
    void onGame(const GameAPIRequest& request, APIReply reply);
    QList<nlohmann::json> onCharacters() const;
    void onWithdraw(quint64 pollId);
    void recordCharacterMessage(const std::optional<QString>& name, const std::optional<QString>& accentHex,
                                const std::optional<QString>& message);

    // Shared steps.
    static void printConsoleLine(const QString& line);
    std::shared_ptr<Character> composeCharacter() const;
    void bringPanelForward();
    void enablePanelInteraction();
    void disablePanelInteraction();
    bool isSomethingActive() const;
    void answerEarlierGameStarter();
    void startTestGame(GameType type);

    // Tray, desktop actions and observers.
    void setupStatusBar();
    void toggleDockIcon();
    void toggleStatusBarIcon();
    void applyStatusBarIconVisibility(bool visible);
    void observePresenceSettings();
    void observeInteractionState();
    void observeSleepWake();
    void displayConfigurationChanged();
    void didWake();
    bool reapplyInteraction();

    NotchOverlayViewModel viewModel_;
    OverlaySettings settings_;
    std::unique_ptr<NotchPanelController> panelController_;
    QPointer<QWidget> settingsWindow_;
    std::unique_ptr<GlobalHotKey> hotKey_;
    std::unique_ptr<StatusBarController> statusBarController_;
    QPointer<QWidget> onboardingWindow_;
    QPointer<OnboardingView> onboardingView_;
    bool updaterReady_ = false;
    CharacterStore characterStore_;
    ProviderStore providerStore_;
    GameViewModel gameViewModel_;
    std::unique_ptr<UpdateFeedChecker> updater_;
    std::unique_ptr<SleepWatcher> sleepWatcher_;
    QList<std::pair<std::shared_ptr<Character>, CharacterTriggerConfig>> enabledCharacters_;
    QHash<quint64, PollWork> pollWork_;
    std::optional<quint64> gamePollId_;
    // Last values seen by the interaction observers (repeats are dropped).
    bool lastMinimized_ = false;
    double lastCardHeight_ = 0;
};
