#include "app/app_delegate.h"
#include "api_handlers/api_callbacks.h"
#include "panel/message_router.h"

#include "agent/agent_brain.h"
#include "agent/interaction_lock.h"
#include "agent/model_replies.h"
#include "app/status_bar_controller.h"
#include "cards/content_view.h"
#include "cards/notification_card.h"
#include "characters/history_store.h"
#include "llm/character_llm_config.h"
#include "panel/notch_panel_controller.h"
#include "panel/test_actions.h"
#include "platform/keychain_helper.h"
#include "state/log_store.h"
#include "support/app_launcher.h"
#include "support/memory_secret_store.h"
#include "support/temp_home.h"
#include "support/wait_until.h"
#include "triggers/agent_runtime.h"
#include "triggers/conversation_engine.h"
#include "ui/settings/onboarding_view.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// One delegate per test in a fresh home, with the shipped characters of the
// build tree and an API port of its own.
class Delegate : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("ZUV_RESOURCE_DIR", AppLauncher::buildPath(QStringLiteral("resources")).toUtf8());
        writeSettings(QStringLiteral("apiPort=%1\n").arg(AppLauncher::freePort()));
    }

    void writeSettings(const QString& lines) const {
        QDir().mkpath(home.filePath(QStringLiteral(".config/zuv-notch-ui")));
        QFile file(home.filePath(QStringLiteral(".config/zuv-notch-ui/zuv-notch-ui.conf")));
        file.open(QIODevice::WriteOnly | QIODevice::Append);
        if (file.size() == 0)
            file.write("[General]\n");
        for (const QString& line : lines.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            file.write(("overlay." + line + "\n").toUtf8());
    }

    void click(QWidget* root, const QString& title) {
        auto* button = root->findChild<QPushButton*>(title);
        ASSERT_NE(button, nullptr) << title.toStdString();
        button->click();
    }

    TempHome home;
};

// A delegate whose first character thinks with a model on the fake service.
class ThinkingDelegate : public Delegate {
protected:
    void launch(bool onboarded = true) {
        writeSettings(QStringLiteral("hasCompletedOnboarding=%1\n").arg(onboarded ? "true" : "false"));
        delegate = std::make_unique<AppDelegate>();
        LLMProvider* provider = delegate->providerStore()->addProvider(QStringLiteral("Fake"), server.baseURL(),
                                                                       LLMProvider::ProviderType::openAICompatible);
        account = provider->apiKeyRef();
        ASSERT_TRUE(KeychainHelper::save(account, QStringLiteral("sk-test")));
        ASSERT_FALSE(delegate->characterStore()->characters().isEmpty());
        character = delegate->characterStore()->characters().first();
        CharacterLLMConfig config;
        config.providerID = provider->id();
        config.save(character->directoryURL());
        if (!triggers.isEmpty())
            writeTriggers(triggers);
        delegate->applicationDidFinishLaunching();
    }
    void writeTriggers(const QByteArray& json) const {
        QFile file(QDir(character->directoryURL()).filePath(QStringLiteral("triggers.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(json);
    }
    void TearDown() override {
        EXPECT_TRUE(waitUntil([] { return !InteractionLock::shared().isLocked(); }, 5000));
        KeychainHelper::remove(account);
    }

    static FakeModelServer::Reply textReply(const char* text) { return openAIStream({{}, QString::fromUtf8(text)}); }

    static bool logged(const QString& message) {
        const QList<LogEntry> entries = LogStore::shared()->entries();
        return std::any_of(entries.begin(), entries.end(), [&](const LogEntry& e) { return e.message == message; });
    }

    FakeModelServer server;
    QByteArray triggers;  // the first character's triggers.json, when set
    std::unique_ptr<AppDelegate> delegate;
    QString account;
    std::shared_ptr<Character> character;
};

TEST_F(Delegate, OnboardingStoresTheKeyInTheKeyringAndFinishesLaunch) {
    writeSettings(QStringLiteral("hasCompletedOnboarding=false\nstartupEnabled=true\n"));
    AppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    ASSERT_NE(delegate.onboardingWindow(), nullptr);
    QTest::qWait(500);
    EXPECT_FALSE(delegate.viewModel()->notification()->currentCard().has_value())
        << "no startup card before onboarding ends";

    QWidget* window = delegate.onboardingWindow();
    click(window, QStringLiteral("Get Started →"));
    window->findChild<QLineEdit*>(QStringLiteral("apiKeyField"))->setText(QStringLiteral("  sk-ant-test-key \n"));
    click(window, QStringLiteral("Next →"));
    ASSERT_FALSE(delegate.providerStore()->providers().isEmpty());
    const QString account = delegate.providerStore()->providers().first()->apiKeyRef();
    EXPECT_TRUE(waitUntil(
        [&] { return KeychainHelper::load(account) == std::optional<QString>(QStringLiteral("sk-ant-test-key")); },
        5000));

    click(window, QStringLiteral("Let's go! →"));
    EXPECT_TRUE(delegate.settings()->hasCompletedOnboarding());
    EXPECT_TRUE(waitUntil([&] { return delegate.onboardingWindow() == nullptr; }, 5000));
    EXPECT_TRUE(waitUntil([&] { return delegate.viewModel()->notification()->currentCard().has_value(); }, 5000));
    KeychainHelper::remove(account);
}

TEST_F(Delegate, ClosingOnboardingFinishesLaunchAndAsksAgainNextTime) {
    writeSettings(QStringLiteral("hasCompletedOnboarding=false\nstartupEnabled=true\n"));
    AppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    ASSERT_NE(delegate.onboardingWindow(), nullptr);

    // What the window manager does on Alt+F4.
    delegate.onboardingWindow()->close();
    EXPECT_TRUE(waitUntil([&] { return delegate.onboardingWindow() == nullptr; }, 5000));
    EXPECT_TRUE(waitUntil([&] { return delegate.viewModel()->notification()->currentCard().has_value(); }, 5000))
        << "the startup card follows";
    delegate.messageRouter()->openCompose();
    delegate.viewModel()->compose()->submitCompose(QStringLiteral("hello after onboarding"), {});
    ASSERT_FALSE(HistoryStore::shared()->entries().isEmpty());
    EXPECT_EQ(HistoryStore::shared()->entries().last().message, QStringLiteral("hello after onboarding"));
    EXPECT_FALSE(delegate.settings()->hasCompletedOnboarding());
    EXPECT_FALSE(AppSettings().hasCompletedOnboarding()) << "the next start shows onboarding again";
}

struct KeyringCase {
    const char* name;
    bool available;
};

class OnboardingKey : public Delegate, public ::testing::WithParamInterface<KeyringCase> {
protected:
    void TearDown() override { KeychainHelper::setStore(nullptr); }
};

TEST_P(OnboardingKey, IsStoredWhileTheAppRunsOnAndAFailureIsShownWhenItComes) {
    // A keyring waiting to be unlocked until the test lets it answer.
    auto keys = std::make_shared<MemorySecretStore>();
    keys->hold();
    keys->setUnavailable(!GetParam().available);
    KeychainHelper::setStore(keys);
    writeSettings(QStringLiteral("hasCompletedOnboarding=false\n"));
    AppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    QWidget* window = delegate.onboardingWindow();
    ASSERT_NE(window, nullptr);
    click(window, QStringLiteral("Get Started →"));
    window->findChild<QLineEdit*>(QStringLiteral("apiKeyField"))->setText(QStringLiteral("sk-ant-slow"));

    click(window, QStringLiteral("Next →"));
    auto* failure = window->findChild<QLabel*>(QStringLiteral("keyFailure"));
    ASSERT_NE(failure, nullptr);
    EXPECT_TRUE(failure->isHidden()) << "nothing to say before the keyring answers";
    EXPECT_EQ(keys->itemCount(), 0) << "the main thread does not wait for the keyring";
    keys->release();

    if (GetParam().available) {
        EXPECT_TRUE(waitUntil([&] { return keys->itemCount() == 1; }, 5000));
        QTest::qWait(100);
        EXPECT_TRUE(failure->isHidden());
    } else {
        EXPECT_TRUE(waitUntil([&] { return !failure->isHidden(); }, 5000));
    }
}

INSTANTIATE_TEST_SUITE_P(Keyrings, OnboardingKey,
                         ::testing::Values(KeyringCase{"available", true}, KeyringCase{"refusing", false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct GreetingCase {
    const char* name;
    const char* triggers;  // nullptr: no triggers.json
    bool startupEnabled;
    bool expectCard;
    bool expectEnabled;
};

class StartupCard : public Delegate, public ::testing::WithParamInterface<GreetingCase> {};

TEST_P(StartupCard, ShowsOnlyWhenEnabledAndNobodyGreets) {
    writeSettings(QStringLiteral("hasCompletedOnboarding=true\nstartupEnabled=%1\n")
                      .arg(GetParam().startupEnabled ? QStringLiteral("true") : QStringLiteral("false")));
    if (GetParam().triggers) {
        // The store seeds the default character on first construction.
        CharacterStore seeding;
        ASSERT_FALSE(seeding.characters().isEmpty());
        QFile file(QDir(seeding.characters().first()->directoryURL()).filePath(QStringLiteral("triggers.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(GetParam().triggers);
    }
    AppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    const auto carded = [&] { return delegate.viewModel()->notification()->currentCard().has_value(); };
    if (GetParam().expectCard)
        EXPECT_TRUE(waitUntil(carded, 5000));
    else
        EXPECT_FALSE(waitUntil(carded, 800));
    EXPECT_EQ(!delegate.agentRuntime()->enabledCharacters().isEmpty(), GetParam().expectEnabled);
}

INSTANTIATE_TEST_SUITE_P(
    Launch, StartupCard,
    ::testing::Values(GreetingCase{"no_file", nullptr, true, true, true},
                      GreetingCase{"greeter", R"({"enabled": true, "startupGreeting": true})", true, false, true},
                      GreetingCase{"disabled_greeter", R"({"enabled": false, "startupGreeting": true})", true, true,
                                   false},
                      GreetingCase{"startup_off", nullptr, false, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct PresenceCase {
    bool dock;
    bool tray;
    bool toggleDock;  // else the tray toggle
    bool dockAfter;
    bool trayAfter;
};

class PresenceRule : public Delegate, public ::testing::WithParamInterface<PresenceCase> {};

TEST_P(PresenceRule, NeverHidesBothIcons) {
    AppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    delegate.settings()->setShowDockIcon(GetParam().dock);
    delegate.settings()->setShowStatusBarIcon(GetParam().tray);
    StatusBarController* tray = delegate.statusBarController();
    ASSERT_NE(tray, nullptr);
    if (GetParam().toggleDock)
        tray->onToggleDockIcon();
    else
        tray->onToggleStatusBar();
    EXPECT_EQ(delegate.settings()->showDockIcon(), GetParam().dockAfter);
    EXPECT_EQ(delegate.settings()->showStatusBarIcon(), GetParam().trayAfter);
}

INSTANTIATE_TEST_SUITE_P(Toggles, PresenceRule,
                         ::testing::Values(PresenceCase{true, true, true, false, true},
                                           PresenceCase{true, false, true, false, true},
                                           PresenceCase{false, true, false, true, false},
                                           PresenceCase{true, true, false, true, false}));

TEST_F(Delegate, ComposeTogglesAndAnswersListenersWithEmptyText) {
    AppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    QStringList received;
    delegate.viewModel()->compose()->addComposeHandler([&](const QString& text) { received.append(text); });
    delegate.messageRouter()->openCompose();
    EXPECT_TRUE(delegate.viewModel()->compose()->isComposeActive());
    EXPECT_EQ(delegate.viewModel()->compose()->composeCharacterName(), QStringLiteral("Zuv"));
    delegate.messageRouter()->openCompose();
    EXPECT_FALSE(delegate.viewModel()->compose()->isComposeActive());
    EXPECT_TRUE(waitUntil([&] { return received.size() == 1; }, 1000));
    EXPECT_EQ(received, QStringList{QString()});
}

TEST_F(Delegate, AConfiguredUpdateFeedThatCannotStartIsReportedAndNoFeedIsSilent) {
    const struct {
        const char* feed;
        const char* report;  // nullptr: nothing is said
    } cases[] = {
        {"", nullptr},
        {"http://updates.example.com/feed.json",
         "Failed to start updater: The update feed http://updates.example.com/feed.json is not an https address"},
    };
    for (const auto& c : cases) {
        const qsizetype logged = LogStore::shared()->entries().size();
        testing::internal::CaptureStdout();
        AppDelegate delegate{QUrl(QLatin1String(c.feed))};
        delegate.applicationDidFinishLaunching();
        const QString out = QString::fromStdString(testing::internal::GetCapturedStdout());
        EXPECT_FALSE(delegate.updaterReady()) << c.feed;
        QStringList updaterEntries;
        for (const LogEntry& entry : LogStore::shared()->entries().mid(logged)) {
            if (entry.category == QLatin1String("Updater") && entry.level == LogEntry::Level::error)
                updaterEntries.append(entry.message);
        }
        if (!c.report) {
            EXPECT_FALSE(out.contains(QLatin1String("[Updater]"))) << out.toStdString();
            EXPECT_TRUE(updaterEntries.isEmpty()) << c.feed;
            continue;
        }
        EXPECT_TRUE(out.contains(QLatin1String("[Updater] ") + QLatin1String(c.report))) << out.toStdString();
        EXPECT_EQ(updaterEntries, QStringList{QLatin1String(c.report)});
    }
}

TEST_F(Delegate, SettingsWindowIsReused) {
    AppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    delegate.showSettingsWindow();
    QWidget* first = delegate.settingsWindow();
    ASSERT_NE(first, nullptr);
    first->close();
    delegate.showSettingsWindow();
    EXPECT_EQ(delegate.settingsWindow(), first);
    EXPECT_EQ(first->minimumSize(), QSize(700, 500));
}

// The tray's item as a click on it reaches it: through the menu as it is
// built when it opens.
void chooseTraySettingsItem(AppDelegate& delegate) {
    QMenu* menu = delegate.statusBarController()->menu();
    emit menu->aboutToShow();
    for (QAction* action : menu->actions())
        if (action->text() == QStringLiteral("Zuv Zeviv Settings…")) {
            action->trigger();
            return;
        }
    ADD_FAILURE() << "no settings item in the tray menu";
}

// A minimized settings window comes back, whichever way the settings are
// asked for, and keeps being maximized or full screen. Whether it also gets
// the focus only a window manager shows: the e2e tests run one for that.
TEST_F(Delegate, AskingForSettingsRestoresAMinimizedWindow) {
    AppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    delegate.showSettingsWindow();
    QWidget* window = delegate.settingsWindow();
    ASSERT_NE(window, nullptr);
    const std::pair<const char*, std::function<void()>> paths[] = {
        {"tray item", [&] { chooseTraySettingsItem(delegate); }},
        {"desktop action or --settings", [&] { delegate.handleInstanceRequest(QStringLiteral("settings")); }},
    };
    for (const auto& [path, askForSettings] : paths) {
        for (Qt::WindowStates kept :
             {Qt::WindowStates(), Qt::WindowStates(Qt::WindowMaximized), Qt::WindowStates(Qt::WindowFullScreen)}) {
            SCOPED_TRACE(testing::Message() << path << ", state " << int(kept));
            window->setWindowState(kept | Qt::WindowMinimized);
            ASSERT_TRUE(window->isMinimized());
            askForSettings();
            EXPECT_EQ(window->windowState(), kept);
            EXPECT_TRUE(window->isVisible());
        }
    }
}

TEST_F(ThinkingDelegate, AgentsStartWithABrainEvenWhenNobodyIsEnabled) {
    launch();
    const std::shared_ptr<AgentBrain> first = delegate->agentRuntime()->agentBrain();
    ASSERT_NE(first, nullptr);
    QFile triggers(QDir(character->directoryURL()).filePath(QStringLiteral("triggers.json")));
    ASSERT_TRUE(triggers.open(QIODevice::WriteOnly));
    triggers.write(R"({"enabled": false})");
    triggers.close();
    delegate->agentRuntime()->startAgentsIfEnabled(false);
    EXPECT_TRUE(delegate->agentRuntime()->enabledCharacters().isEmpty());
    ASSERT_NE(delegate->agentRuntime()->agentBrain(), nullptr);
    EXPECT_NE(delegate->agentRuntime()->agentBrain(), first) << "each start makes a new brain";
    EXPECT_EQ(delegate->agentRuntime()->agentBrain()->gameViewModel, delegate->gameViewModel());
    const std::shared_ptr<ConversationEngine>& engine = delegate->agentRuntime()->conversationEngine();
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(delegate->agentRuntime()->agentBrain()->conversationEngine.lock(), engine)
        << "the brain skips while it talks";
    EXPECT_EQ(engine->gameViewModel, delegate->gameViewModel());
}

// With a brain, a composed message starts a think cycle instead of a post
// to the talk endpoint; when the user is busy elsewhere it stays in the
// history with a warning.
TEST_F(ThinkingDelegate, ComposedMessageReachesTheThinkCycleOrWarnsWhenBusy) {
    launch();
    server.enqueue(textReply("Hello from the model"));
    delegate->viewModel()->compose()->submitCompose(QStringLiteral("how are you?"), {});
    ASSERT_TRUE(server.waitForRequests(1, 5000));
    const auto sent = server.requests().first().json()["messages"];
    EXPECT_EQ(sent.back()["content"],
              "[SYSTEM TRIGGER: master wants to talk to you directly: how are you?]\n\nDecide what to do.");
    EXPECT_TRUE(waitUntil([&] { return delegate->viewModel()->notification()->currentCard().has_value(); }, 5000))
        << "the text-only reply is shown";
    EXPECT_TRUE(waitUntil([] { return !InteractionLock::shared().isLocked(); }, 20000));

    ASSERT_TRUE(InteractionLock::shared().tryAcquire());
    delegate->viewModel()->compose()->submitCompose(QStringLiteral("are you there?"), {});
    EXPECT_TRUE(waitUntil(
        [&] { return logged(QStringLiteral("Message not delivered to %1: busy").arg(character->name())); }, 5000));
    EXPECT_EQ(HistoryStore::shared()->entries().last().message, QStringLiteral("are you there?"));
    EXPECT_EQ(server.requests().size(), 1);
    InteractionLock::shared().release();
}

const char* const kGreetingTrigger =
    "[SYSTEM TRIGGER: app just started — say hello to your user!]\n\nDecide what to do.";

TEST_F(ThinkingDelegate, TheTriggerEngineStartsWithTheEnabledCharactersAndGreetsOnlyAtLaunch) {
    triggers = R"({"startupGreeting": true, "startupGreetingDelay": 0})";
    server.enqueue(textReply("Good morning!"));
    launch();
    EXPECT_TRUE(delegate->agentRuntime()->triggerEngine()->isRunning());
    ASSERT_TRUE(server.waitForRequests(1, 5000));
    EXPECT_EQ(server.requests().first().json()["messages"].back()["content"], kGreetingTrigger);
    EXPECT_TRUE(waitUntil([] { return !InteractionLock::shared().isLocked(); }, 20000));

    delegate->agentRuntime()->startAgentsIfEnabled(false);
    EXPECT_TRUE(delegate->agentRuntime()->triggerEngine()->isRunning());
    QTest::qWait(300);
    EXPECT_EQ(server.requests().size(), 1) << "agents restarted later greet no one";

    writeTriggers(R"({"enabled": false, "startupGreeting": true})");
    delegate->agentRuntime()->startAgentsIfEnabled(false);
    EXPECT_FALSE(delegate->agentRuntime()->triggerEngine()->isRunning());
}

TEST_F(ThinkingDelegate, AGreetingCutShortByARestartIsSentAtOnceThroughTheNewBrain) {
    triggers = R"({"startupGreeting": true, "startupGreetingDelay": 3600})";
    server.enqueue(textReply("Hello again!"));
    launch();
    QTest::qWait(200);
    EXPECT_TRUE(server.requests().isEmpty()) << "the greeting waits for its delay";
    const std::shared_ptr<AgentBrain> first = delegate->agentRuntime()->agentBrain();
    delegate->agentRuntime()->startAgentsIfEnabled(false);
    ASSERT_NE(delegate->agentRuntime()->agentBrain(), first);
    ASSERT_TRUE(server.waitForRequests(1, 5000));
    EXPECT_EQ(server.requests().first().json()["messages"].back()["content"], kGreetingTrigger);
}

struct BrokenCycleCase {
    const char* name;
    // The send_overlay arguments streamed before the cut.
    const char* streamed;
};

class BrokenCycle : public ThinkingDelegate, public ::testing::WithParamInterface<BrokenCycleCase> {};

// A cycle whose stream broke after its card opened, and whose plain call was
// then refused, leaves nothing behind: the next API card (as `zuv notify`
// sends it) types its own text and collapses, on the real cards. The API's
// route is called directly: its server is the process's, bound to the first
// delegate of this test program.
TEST_P(BrokenCycle, TheNextNotifyCardShowsItsOwnTextAndCollapses) {
    writeSettings(QStringLiteral("appearanceDuration=1\nstartupEnabled=false"));
    launch();
    ScriptedReply cut{{{QStringLiteral("c1"), QStringLiteral("send_overlay"), QString::fromUtf8(GetParam().streamed)}}};
    cut.cut = true;
    server.enqueue(openAIStream(cut));
    server.enqueue(FakeModelServer::json(400, R"({"error":{"message":"refused"}})"));
    delegate->characterTestTriggers().testCharacterTrigger(character, QStringLiteral("editor test"));
    ASSERT_TRUE(server.waitForRequests(2, 5000)) << "the stream, then the plain call";
    ASSERT_TRUE(waitUntil([] { return !InteractionLock::shared().isLocked(); }, 5000));

    delegate->apiCallbacks()->onOverlay(OverlayAPIRequest{{.message = QStringLiteral("Build done")}});

    ContentView* cards = delegate->panelController()->contentView();
    const auto notifyCard = [&] { return qobject_cast<NotificationCard*>(cards->currentCard()); };
    ASSERT_TRUE(waitUntil([&] { return notifyCard() && notifyCard()->card().message == "Build done"; }, 5000));
    NotificationCardModel* overlay = delegate->viewModel()->notification();
    ASSERT_TRUE(waitUntil([&] { return overlay->isCollapseScheduled(); }, 5000)) << "the card finished its text";
    ASSERT_TRUE(notifyCard());
    EXPECT_EQ(notifyCard()->card().message, QStringLiteral("Build done"));
    EXPECT_EQ(notifyCard()->shownText(), QStringLiteral("Build done"));
    EXPECT_TRUE(waitUntil([&] { return !overlay->isExpanded(); }, 5000)) << "collapsed";
}

INSTANTIATE_TEST_SUITE_P(Streams, BrokenCycle,
                         ::testing::Values(BrokenCycleCase{"with_text", R"({"face":"happy","message":"Half a thou)"},
                                           // An empty stream typed nothing and never let a card collapse.
                                           BrokenCycleCase{"empty", R"({"face":"happy","message":")"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ThinkingDelegate, TestTriggerThinksOnATemporaryBrainBeforeAgentsStart) {
    launch(false);
    ASSERT_EQ(delegate->agentRuntime()->agentBrain(), nullptr);
    server.enqueue(textReply("ok"));
    delegate->characterTestTriggers().testCharacterTrigger(character, QStringLiteral("editor test"));
    ASSERT_TRUE(server.waitForRequests(1, 5000));
    EXPECT_EQ(server.requests().first().json()["messages"].back()["content"],
              "[SYSTEM TRIGGER: editor test]\n\nDecide what to do.");
}

// Before the agents start, the editor's test conversation runs on an engine
// of its own, which lives as long as its conversation. The editor's test
// trigger meanwhile is skipped, closing compose keeps the panel clickable;
// once the agents run, the menu's test conversation is refused while that
// one talks on.
TEST_F(ThinkingDelegate, TestConversationRunsOnATemporaryEngineBeforeAgentsStart) {
    for (const char* name : {"Ada", "Bo"}) {
        const QString folder = home.filePath(QStringLiteral(".zuvapp/characters/") + QString::fromLatin1(name));
        QDir().mkpath(folder);
        QFile personality(folder + QStringLiteral("/personality.md"));
        ASSERT_TRUE(personality.open(QIODevice::WriteOnly));
        personality.write("A character.");
    }
    launch(false);
    ASSERT_EQ(delegate->agentRuntime()->conversationEngine(), nullptr);
    const CharacterStore::CharacterList characters = delegate->characterStore()->characters();
    ASSERT_EQ(characters.size(), 2);
    QFile::copy(QDir(characters[0]->directoryURL()).filePath(QStringLiteral("llm.json")),
                QDir(characters[1]->directoryURL()).filePath(QStringLiteral("llm.json")));
    FakeModelServer::Reply slow = textReply("ok");
    slow.pauseMs = 300;
    server.enqueue(slow);
    server.enqueue(textReply("ok"));

    delegate->characterTestTriggers().testConversationTrigger(characters, QStringLiteral("Editor test."), 2, 0.0);
    ASSERT_TRUE(server.waitForRequests(1, 5000));
    EXPECT_TRUE(ConversationEngine::isAnyConversationRunning());
    EXPECT_EQ(server.requests().first().json()["messages"][1]["content"],
              "[CONVERSATION START] Context: Editor test.\n\nYou go first. Start the conversation.");
    delegate->characterTestTriggers().testCharacterTrigger(characters[0], QStringLiteral("editor test"));
    EXPECT_TRUE(logged(QStringLiteral("Skipping think for %1 — conversation in progress").arg(characters[0]->name())));
    NotchPanelController* panel = delegate->panelController();
    EXPECT_TRUE(panel->isInteractive());
    delegate->messageRouter()->openCompose();
    delegate->messageRouter()->openCompose();
    EXPECT_TRUE(panel->isInteractive()) << "the characters are still talking";

    delegate->agentRuntime()->startAgentsIfEnabled(false);
    ASSERT_NE(delegate->agentRuntime()->conversationEngine(), nullptr);
    EXPECT_TRUE(delegate->agentRuntime()->conversationEngine()->isConversationActive());
    delegate->testActions()->sendTestConversation();
    EXPECT_TRUE(logged(QStringLiteral("Skipping — a conversation is already active")));

    ASSERT_TRUE(waitUntil([] { return !ConversationEngine::isAnyConversationRunning(); }, 10000));
    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_FALSE(panel->isInteractive());
}

}  // namespace
