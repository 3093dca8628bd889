/*
 * Builds the app's long-lived helpers, wires them to the view models, settings and stores held
 * here, and starts them in a fixed order when launching ends. The panel is set up before the API
 * server and hot key, whose handlers act on it. After that, launching either finishes at once or
 * waits for onboarding, which finishes it whether the user completes it or closes the window. The
 * delegate also owns the settings and onboarding windows, stores the key entered during onboarding
 * in the keyring, and maps request words from handleInstanceRequest to actions.
 */
#include "app/app_delegate.h"

#include "api_handlers/api_callbacks.h"
#include "app/onboarding_window.h"
#include "app/status_bar_controller.h"
#include "cards/content_view.h"
#include "cards/games/game_notch_card.h"
#include "core/console_line.h"
#include "panel/game_presenter.h"
#include "panel/message_router.h"
#include "panel/notch_panel_controller.h"
#include "panel/panel_interaction.h"
#include "panel/test_actions.h"
#include "platform/display_state_monitor.h"
#include "platform/global_hot_key.h"
#include "platform/keychain_helper.h"
#include "platform/pixel_font.h"
#include "platform/sleep_watcher.h"
#include "platform/update_feed_checker.h"
#include "state/log_store.h"
#include "triggers/agent_runtime.h"
#include "ui/character_editor/character_editor_tab.h"
#include "ui/settings/onboarding_view.h"
#include "ui/settings/settings_view.h"
#include "ui/viewers/viewer_tabs.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QVersionNumber>

namespace {

// Where newer releases are announced; empty means updates are simply
// unavailable, which is a normal state.
const char* const kUpdateFeedURL = ZUV_UPDATE_FEED_URL;

constexpr int kStartupCardDelayMs = 300;

// On standard output, as "[<category>] <message>", and in the in-app log.
void reportLaunchFailure(const QString& category, const QString& message) {
    printConsoleLine(QStringLiteral("[%1] %2").arg(category, message));
    LogStore::shared()->append(LogEntry::Level::error, category, message);
}

void centreOnScreen(QWidget* window) {
    // Without a primary screen, the window stays where it was placed.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
}

}  // namespace

AppDelegate::AppDelegate(QObject* parent) : AppDelegate(QUrl(QString::fromUtf8(kUpdateFeedURL)), parent) {
}

// Several helpers take panelInteraction_, gamePresenter_ or agentRuntime_ from earlier in this
// list. Members are built in declaration order, so those members must be declared before the ones
// that use them.
AppDelegate::AppDelegate(QUrl updateFeedURL, QObject* parent)
    : QObject(parent),
      panelInteraction_(std::make_unique<PanelInteraction>(&viewModel_, &settings_)),
      gamePresenter_(
          std::make_unique<GamePresenter>(&viewModel_, &gameViewModel_, &settings_, panelInteraction_.get())),
      agentRuntime_(std::make_unique<AgentRuntime>(&providerStore_, &characterStore_, &viewModel_, &gameViewModel_,
                                                   panelInteraction_.get(), &settings_,
                                                   TriggerEngine::systemEnvironment())),
      apiCallbacks_(std::make_unique<APICallbacks>(&viewModel_, &settings_, &characterStore_, gamePresenter_.get(),
                                                   panelInteraction_.get())),
      messageRouter_(std::make_unique<MessageRouter>(&viewModel_, &settings_, &characterStore_, panelInteraction_.get(),
                                                     agentRuntime_.get())),
      testActions_(std::make_unique<TestActions>(&viewModel_, &settings_, &characterStore_, gamePresenter_.get(),
                                                 panelInteraction_.get(), agentRuntime_.get())),
      updateFeedURL_(std::move(updateFeedURL)) {
}

AppDelegate::~AppDelegate() = default;

// createPanel hands the panel controller to panelInteraction_ before the API server and hot key
// start, so their first requests find a panel to bring forward.
void AppDelegate::applicationDidFinishLaunching() {
    registerPixelFont();
    updateDockIconVisibility();
    DisplayStateMonitor::setup();
    startUpdater();
    createPanel();
    startAPIServer();
    registerHotKey();
    setupStatusBar();
    observePresenceSettings();
    observeSleepWake();
    if (settings_.hasCompletedOnboarding())
        finishLaunch();
    else
        showOnboarding();
}

void AppDelegate::registerPixelFont() {
    PixelFont::registerFont();
}

void AppDelegate::startUpdater() {
    updater_ = std::make_unique<UpdateFeedChecker>(
        updateFeedURL_, QVersionNumber::fromString(QCoreApplication::applicationVersion()), AppSettings::filePath());
    // A failed start is reported but launching goes on. updaterReady_ decides whether the settings
    // view is given the updater.
    if (std::optional<QString> error = updater_->start())
        reportLaunchFailure(QStringLiteral("Updater"), QStringLiteral("Failed to start updater: ") + *error);
    updaterReady_ = updater_->isAvailable();
}

void AppDelegate::createPanel() {
    // A missing resource loads as a null image and is passed on as no test image.
    const QImage testImage(QStringLiteral(":/images/DefaultCharacters/Zuv/faces/happy.png"));
    viewModel_.setTestImage(testImage.isNull() ? std::nullopt : std::optional<QImage>(testImage));
    panelController_ = std::make_unique<NotchPanelController>(&viewModel_, &settings_);
    // The factory lets the content view make game cards without depending on GameNotchCard; each
    // call creates a new widget under the given parent.
    panelController_->contentView()->setGameCardFactory(
        [](GameViewModel* game, AppSettings* settings, double scale, QWidget* parent) -> QWidget* {
            return new GameNotchCard(game, settings, scale, parent);
        });
    panelController_->updateFrame();
    panelController_->showPanel();
    panelInteraction_->setPanelController(panelController_.get());
}

void AppDelegate::startAPIServer() {
    const quint16 port = LocalOverlayAPIServer::portFromSetting(settings_.apiPort());
    // portFromSetting turns, for example, 0 or 70000 into the default port. A failure to listen is
    // reported and the app runs on without the API.
    if (std::optional<QString> error = LocalOverlayAPIServer::shared().start(port, apiCallbacks_->callbacks()))
        reportLaunchFailure(QStringLiteral("API Server"), QStringLiteral("Failed to start: ") + *error);
}

void AppDelegate::registerHotKey() {
    hotKey_ = std::make_unique<GlobalHotKey>();
    // Queued, so openCompose runs from the event loop after the hot-key handler has returned, not
    // inside it.
    connect(hotKey_.get(), &GlobalHotKey::activated, messageRouter_.get(), &MessageRouter::openCompose,
            Qt::QueuedConnection);
    hotKey_->registerKey();
}

void AppDelegate::updateDockIconVisibility() {
    // Without a dock, "shown in the Dock" means the app's windows are listed
    // in the taskbar and the window switcher.
    const bool listed = settings_.showDockIcon();
    for (QWidget* window : {settingsWindow_.data(), onboardingWindow_.data()}) {
        if (!window)
            continue;
        const bool visible = window->isVisible();
        // Qt::Tool keeps a window out of the taskbar. Changing a window flag hides a visible
        // widget in Qt, so a window that was visible is shown again.
        window->setWindowFlag(Qt::Tool, !listed);
        if (visible)
            window->show();
    }
}

void AppDelegate::finishLaunch() {
    QPointer<MessageRouter> router(messageRouter_.get());
    // The router is held through a QPointer, so text sent after it is gone is dropped.
    viewModel_.compose()->setMessageRouter([router](const QString& text, const QList<QByteArray>& images) {
        if (router)
            router->routeUserMessage(text, images);
    });
    gameViewModel_.settings = &settings_;
    // The startup card appears only when no agent greets at startup and the setting allows it.
    // Because this object is the timer's context, the card is not shown if the delegate is
    // destroyed within the 300 ms.
    if (!agentRuntime_->someoneGreetsAtStartup() && settings_.startupEnabled()) {
        QTimer::singleShot(kStartupCardDelayMs, this, [this] {
            viewModel_.showStartupCard(settings_);
            panelInteraction_->bringPanelForward();
        });
    }
    // Called with true here at launch; changes made from the settings window call it with false.
    agentRuntime_->startAgentsIfEnabled(true);
}

void AppDelegate::showOnboarding() {
    QPointer<AppDelegate> self(this);
    // The three callbacks finish onboarding, store the entered key and open Settings. Each checks
    // self first, so a call after the delegate is gone does nothing.
    auto* view = new OnboardingView(
        [self] {
            if (self)
                self->endOnboarding(true);
        },
        [self](const QString& key) {
            if (self)
                self->storeOnboardingKey(key);
        },
        [self] {
            if (!self)
                return;
            self->showSettingsWindow();
            if (self->settingsWindow_)
                self->settingsWindow_->activateWindow();
        });
    auto* window = new OnboardingWindow(view);
    window->setWindowFlag(Qt::Tool, !settings_.showDockIcon());
    centreOnScreen(window);
    // Closed by the window manager: "later". The session goes on and the
    // next start asks again.
    connect(window, &OnboardingWindow::closed, this, [this] { endOnboarding(false); });
    onboardingWindow_ = window;
    onboardingView_ = view;
    window->show();
    window->activateWindow();
}

void AppDelegate::endOnboarding(bool completed) {
    // After the first end the pointer is null, so a later call, such as closing the window after
    // the finish button, does nothing and finishLaunch runs once.
    if (!onboardingWindow_)
        return;
    if (completed)
        settings_.setHasCompletedOnboarding(true);
    // Deferred, because this can run from inside the window's own closed signal.
    onboardingWindow_->deleteLater();
    onboardingWindow_ = nullptr;
    finishLaunch();
}

// The keyring may ask the user to unlock it, so the key is stored off the
// main thread and the outcome shown when it comes.
QCoro::Task<> AppDelegate::storeOnboardingKey(QString key) {
    // Only the first Anthropic provider receives the key; when there is none, the key is dropped
    // without notice.
    QPointer<LLMProvider> provider;
    for (LLMProvider* candidate : providerStore_.providers()) {
        if (candidate->providerType() == LLMProvider::ProviderType::anthropic) {
            provider = candidate;
            break;
        }
    }
    if (!provider)
        co_return;
    QPointer<AppDelegate> self(this);
    const bool stored = co_await KeychainHelper::saveAsync(provider->apiKeyRef(), key);
    // The delegate may have been destroyed during the await, so nothing of it is touched unless
    // self is still set.
    if (!self)
        co_return;
    if (!stored) {
        // Never kept anywhere else: the user must know it is not stored.
        if (onboardingView_)
            onboardingView_->showKeyStoreFailure(
                QStringLiteral("The key could not be stored in the keyring. Add it later in Settings → Providers."));
        co_return;
    }
    // Emitted only after a successful store and only if the provider still exists after the await.
    if (provider)
        emit provider->changed();
}

void AppDelegate::showSettingsWindow() {
    if (settingsWindow_) {
        // show() leaves a minimized window minimized; it comes back as it
        // was before, maximized or full screen included.
        settingsWindow_->setWindowState(settingsWindow_->windowState() & ~Qt::WindowMinimized);
        settingsWindow_->show();
        settingsWindow_->raise();
        settingsWindow_->activateWindow();
        return;
    }
    QPointer<AppDelegate> self(this);
    // Shared by the settings view and the character editor; it restarts agents with false whenever
    // their setup changes.
    const auto onAgentsChanged = [self] {
        if (self)
            self->agentRuntime_->startAgentsIfEnabled(false);
    };
    auto* view =
        new SettingsView(&settings_, &providerStore_, updaterReady_ ? updater_.get() : nullptr, onAgentsChanged);
    CharacterEditorTab::install(*view, &characterStore_, &providerStore_, onAgentsChanged, characterTestTriggers());
    ViewerTabs::install(*view, &characterStore_);
    auto* window = new QWidget(nullptr, Qt::Window);
    window->setWindowTitle(QStringLiteral("Settings"));
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    window->resize(840, 700);
    window->setMinimumSize(700, 500);
    window->setWindowFlag(Qt::Tool, !settings_.showDockIcon());
    centreOnScreen(window);
    settingsWindow_ = window;
    window->show();
}

CharacterTestTriggers AppDelegate::characterTestTriggers() {
    QPointer<AppDelegate> self(this);
    return {
        [self](const std::shared_ptr<Character>& character, const QString& context) {
            if (self)
                self->agentRuntime_->handleTestCharacterTrigger(character, context);
        },
        [self](const QList<std::shared_ptr<Character>>& participants, const QString& context, int maxTurns,
               double pause) {
            if (self)
                self->agentRuntime_->handleTestConversationTrigger(participants, context, maxTurns, pause);
        },
    };
}

void AppDelegate::handleInstanceRequest(const QString& request) {
    MessageRouter* router = messageRouter_.get();
    TestActions* tests = testActions_.get();
    // Built on each call. An unknown request yields an empty std::function, which tests false, so
    // nothing runs.
    const QHash<QString, std::function<void()>> actions = {
        {QStringLiteral("settings"), [this] { showSettingsWindow(); }},
        {QStringLiteral("compose"), [router] { router->openCompose(); }},
        {QStringLiteral("test-payload"), [tests] { tests->sendTestPayload(); }},
        {QStringLiteral("test-chat"), [tests] { tests->sendTestChat(); }},
        {QStringLiteral("test-conversation"), [tests] { tests->sendTestConversation(); }},
        {QStringLiteral("tic-tac-toe"), [tests] { tests->testTicTacToe(); }},
        {QStringLiteral("snake"), [tests] { tests->testSnake(); }},
        {QStringLiteral("hangman"), [tests] { tests->testHangman(); }},
        {QStringLiteral("small-mode"), [this] { toggleSmallMode(); }},
    };
    if (const std::function<void()> action = actions.value(request))
        action();
}

void AppDelegate::toggleSmallMode() {
    settings_.setSmallMode(!settings_.smallMode());
}

#include "moc_app_delegate.cpp"
