/*
 * Launches the app against a fake model service and an in-memory secret store, with two inactive
 * characters each using its own model. It then presses the buttons in Zuv's test section of the
 * character editor. SetUp writes settings, makes Ada's folder and configures both characters'
 * models before calling applicationDidFinishLaunching. Afterwards it records every card the
 * notification model shows as a (name, message) pair. Each test queues replies on the server and
 * checks which models were asked, the prompt sent and the cards shown in order.
 */
#include "app/app_delegate.h"

#include "agent/interaction_lock.h"
#include "agent/model_replies.h"
#include "llm/character_llm_config.h"
#include "platform/keychain_helper.h"
#include "support/app_launcher.h"
#include "support/memory_secret_store.h"
#include "support/temp_home.h"
#include "support/wait_until.h"
#include "triggers/agent_runtime.h"
#include "triggers/conversation_engine.h"
#include "ui/character_editor/character_editor_state.h"
#include "ui/character_editor/test_character_section.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Card = std::pair<QString, QString>;  // name, message

// The launched app with two inactive characters, Ada and the shipped Zuv,
// each thinking with a model of its own on the fake service, and Zuv's test
// buttons as the character editor shows them. The buttons reach the app's
// running brain and conversation engine only through the triggers the app
// hands the editor.
class EditorTestButtons : public ::testing::Test {
protected:
    void SetUp() override {
        // Points resources at the build tree so the app has resource files to load from there.
        qputenv("ZUV_RESOURCE_DIR", AppLauncher::buildPath(QStringLiteral("resources")).toUtf8());
        // Secrets go to the in-memory store until TearDown resets it.
        KeychainHelper::setStore(keys);
        AppSettings settings;
        // A free port keeps the app's API server from clashing with anything already listening.
        settings.setApiPort(AppLauncher::freePort());
        settings.setHasCompletedOnboarding(true);
        settings.setStartupEnabled(false);
        // Each spoken card holds its turn while it shows; its text shows at
        // once, as no check reads it being typed.
        settings.setAppearanceDuration(1.0);
        settings.setTextSpeed(0);
        CharacterStore seedsZuv;
        // Ada's folder is made in the store's base directory before the delegate exists, so the
        // delegate's store finds both characters.
        ASSERT_TRUE(QDir().mkpath(seedsZuv.baseDirectory() + QStringLiteral("/Ada")));

        delegate = std::make_unique<AppDelegate>();
        // The provider points at the fake server, so every model request can be read back from it.
        LLMProvider* provider = delegate->providerStore()->addProvider(QStringLiteral("Fake"), server.baseURL(),
                                                                       LLMProvider::ProviderType::openAICompatible);
        ASSERT_TRUE(KeychainHelper::save(provider->apiKeyRef(), QStringLiteral("sk-test")));
        ada = delegate->characterStore()->character(QStringLiteral("Ada"));
        zuv = delegate->characterStore()->character(QStringLiteral("Zuv"));
        // Both characters must exist before their configs are written.
        ASSERT_TRUE(ada && zuv);
        for (const std::shared_ptr<Character>& character : {ada, zuv})
            thinkOnTheFakeService(*character, provider->id());
        delegate->applicationDidFinishLaunching();
        // Only a change to a present card is recorded; a change to no card is skipped, so cards
        // lists each shown reply once.
        QObject::connect(
            delegate->viewModel()->notification(), &NotificationCardModel::currentCardChanged, delegate.get(), [this] {
                if (const std::optional<OverlayCard> card = delegate->viewModel()->notification()->currentCard())
                    cards.append({card->name, card->message});
            });
        state =
            std::make_unique<CharacterEditorState>(zuv, delegate->characterStore(), delegate->providerStore(), [] {});
        // The section reaches the running brain and engine only through these triggers.
        section = std::make_unique<TestCharacterSection>(*state, delegate->characterTestTriggers());
    }

    void TearDown() override {
        // The running-conversation check and the interaction lock are static or shared, so the
        // next test must not start while either is still held.
        EXPECT_TRUE(waitUntil([] { return !ConversationEngine::isAnyConversationRunning(); }, 20000));
        EXPECT_TRUE(waitUntil([] { return !InteractionLock::shared().isLocked(); }, 20000));
        KeychainHelper::setStore(nullptr);
    }

    // Its own model, so each request shows who spoke; inactive, so no
    // trigger of its own interferes.
    static void thinkOnTheFakeService(const Character& character, const QUuid& providerID) {
        CharacterLLMConfig config;
        config.providerID = providerID;
        // E.g. Ada gets "ada-model" and Zuv gets "zuv-model", which the server records per
        // request.
        config.modelID = character.name().toLower() + QStringLiteral("-model");
        config.save(character.directoryURL());
        QFile triggers(QDir(character.directoryURL()).filePath(QStringLiteral("triggers.json")));
        // Truncate replaces whatever trigger config the folder held.
        ASSERT_TRUE(triggers.open(QIODevice::WriteOnly | QIODevice::Truncate));
        triggers.write(R"({"enabled": false})");
    }

    // Clicks the first button in the section with exactly this text; if none matches, the test is
    // marked failed and goes on.
    void press(const QString& text) const {
        for (QPushButton* button : section->findChildren<QPushButton*>()) {
            if (button->text() == text) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        }
        ADD_FAILURE() << "no button " << text.toStdString();
    }

    std::shared_ptr<MemorySecretStore> keys = std::make_shared<MemorySecretStore>();
    // Constructed before SetUp runs, so settings and character folders are created inside it.
    TempHome home;
    FakeModelServer server;
    std::unique_ptr<AppDelegate> delegate;
    std::shared_ptr<Character> ada;
    std::shared_ptr<Character> zuv;
    std::unique_ptr<CharacterEditorState> state;
    std::unique_ptr<TestCharacterSection> section;
    QList<Card> cards;
};

TEST_F(EditorTestButtons, TestNowThinksOnceWithTheTypedContextAndShowsTheReply) {
    ASSERT_NE(delegate->agentRuntime()->agentBrain(), nullptr) << "the agents run";
    server.enqueue(textReply(QStringLiteral("Hi from the test button!")));
    press(QStringLiteral("Test Now"));
    ASSERT_TRUE(server.waitForRequests(1, 5000));
    // Exactly one request, and from Zuv's model only.
    EXPECT_EQ(server.requestedModels(), QStringList{QStringLiteral("zuv-model")});
    // The last message sent is the test trigger's prompt.
    EXPECT_EQ(server.requests().first().json()["messages"].back()["content"],
              "[SYSTEM TRIGGER: you felt like saying something \u2014 test trigger]\n\nDecide what to do.");
    EXPECT_TRUE(waitUntil([&] { return !cards.isEmpty(); }, 5000));
    // Exactly one card, Zuv's, carrying the queued reply unchanged.
    EXPECT_EQ(cards, QList<Card>({{QStringLiteral("Zuv"), QStringLiteral("Hi from the test button!")}}));
}

TEST_F(EditorTestButtons, TestConversationRunsFourTurnsWithTheEditedCharacterFirst) {
    const std::shared_ptr<ConversationEngine> engine = delegate->agentRuntime()->conversationEngine();
    ASSERT_NE(engine, nullptr) << "the agents run";
    // One queued reply per turn, four turns in all.
    const QStringList lines = {QStringLiteral("Ada! Fancy meeting you here."), QStringLiteral("Zuv! What a surprise."),
                               QStringLiteral("Off to the market, you?"), QStringLiteral("Same way, come along!")};
    for (const QString& line : lines)
        server.enqueue(textReply(line));
    press(QStringLiteral("Test Conversation"));
    // Checked right after the press, so the click must have started the conversation on the app's
    // own engine.
    EXPECT_TRUE(engine->isConversationActive()) << "the running engine took it";
    ASSERT_TRUE(waitUntil([] { return !ConversationEngine::isAnyConversationRunning(); }, 60000));

    // Turns alternate Zuv, Ada, Zuv, Ada, starting with the edited character.
    EXPECT_EQ(server.requestedModels(), QStringList({"zuv-model", "ada-model", "zuv-model", "ada-model"}));
    ASSERT_FALSE(server.requests().isEmpty());
    // The first request's message at index 1 carries the conversation-start context and the
    // instruction to go first.
    EXPECT_EQ(server.requests().first().json()["messages"][1]["content"],
              "[CONVERSATION START] Context: You just bumped into each other \u2014 have a quick, fun chat!\n\n"
              "You go first. Start the conversation.");
    // Cards follow the reply order, each shown under the name of the character whose model
    // produced it.
    EXPECT_EQ(cards, QList<Card>({{QStringLiteral("Zuv"), lines[0]},
                                  {QStringLiteral("Ada"), lines[1]},
                                  {QStringLiteral("Zuv"), lines[2]},
                                  {QStringLiteral("Ada"), lines[3]}}));
}

}  // namespace
