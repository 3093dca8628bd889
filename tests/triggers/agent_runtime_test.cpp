/*
 * Drives AgentRuntime over real character, provider and settings objects, with a fake model
 * service answering every call. Each test writes triggers.json files, starts the agents and
 * watches the requests that reach the fake service. Members used but not declared here, such as
 * server, providers, panel and games, come from AgentWorld. TearDown waits for every conversation
 * and the interaction lock to be released, so no test leaves a running agent behind for the next
 * one.
 */
#include "triggers/agent_runtime.h"

#include "agent/agent_brain.h"
#include "agent/agent_fixtures.h"
#include "agent/interaction_lock.h"
#include "agent/model_replies.h"
#include "characters/character_store.h"
#include "core/sleep.h"
#include "games/game_view_model.h"
#include "llm/character_llm_config.h"
#include "llm/provider_store.h"
#include "platform/keychain_helper.h"
#include "state/app_settings.h"
#include "support/fake_model_server.h"
#include "support/memory_secret_store.h"
#include "support/temp_home.h"
#include "support/wait_until.h"
#include "triggers/conversation_engine.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// Waits take their real time, so a zero delay passes at once and an hour
// lasts until the engine is stopped; no calls, no lid.
TriggerEngine::Environment realWaits() {
    // The second callable returns the lower of its two bounds, so a range such as 10 to 30 always
    // gives 10; the two false-returning checks and the null last member keep their features out of
    // the way.
    return {[](std::chrono::milliseconds duration, CancelToken token) { return sleepFor(duration, std::move(token)); },
            [](double low, double) { return low; },
            [] { return QDateTime::currentDateTime(); },
            [] { return false; },
            [] { return false; },
            nullptr};
}

// Two characters thinking with a model on the fake service, and a runtime
// over real stores and a real overlay state.
class AgentRuntimeTest : public ::testing::Test, protected AgentWorld {
protected:
    void SetUp() override {
        KeychainHelper::setStore(secrets);
        // SetUp sets the keychain store first, because the API key is saved through it right after
        // the provider is added.
        LLMProvider* provider = providers.addProvider(QStringLiteral("Fake"), server.baseURL(),
                                                      LLMProvider::ProviderType::openAICompatible);
        ASSERT_TRUE(KeychainHelper::save(provider->apiKeyRef(), QStringLiteral("sk-test")));
        for (const auto& character : {ada, bo}) {
            CharacterLLMConfig config;
            config.providerID = provider->id();
            // Each character gets its own model name, Ada "ada-model" and Bo "bo-model", so
            // requestedModels() can show which character made each call.
            config.modelID = character->name().toLower() + QStringLiteral("-model");
            config.save(character->directoryURL());
        }
        // The store is created only after both configuration files exist on disk.
        store = std::make_unique<CharacterStore>();
        runtime =
            std::make_unique<AgentRuntime>(&providers, store.get(), &viewModel, &games, &panel, &settings, realWaits());
    }

    void TearDown() override {
        // The runtime is destroyed first, and its agents then get up to 20 s each to end their
        // conversations and release the lock; the keychain store is removed only after that, once
        // nothing can still read the key.
        runtime.reset();
        EXPECT_TRUE(waitUntil([] { return !ConversationEngine::isAnyConversationRunning(); }, 20000));
        EXPECT_TRUE(waitUntil([] { return !InteractionLock::shared().isLocked(); }, 20000));
        KeychainHelper::setStore(nullptr);
    }

    static void writeTriggers(const Character& character, const QByteArray& json) {
        writeFile(QDir(character.directoryURL()).filePath(QStringLiteral("triggers.json")), json);
    }

    QString lastContext() const {
        // The content of the last message of the most recent request, which is the trigger text
        // that the brain was given.
        return QString::fromStdString(server.requests().last().json()["messages"].back()["content"]);
    }

    std::shared_ptr<Character> ada = makeCharacter(QStringLiteral("Ada"), {QStringLiteral("happy")});
    std::shared_ptr<Character> bo = makeCharacter(QStringLiteral("Bo"), {QStringLiteral("calm")});
    std::unique_ptr<CharacterStore> store;
    std::unique_ptr<AgentRuntime> runtime;
};

// Every start makes a brain and an engine of its own, joined to each other
// and to the game, and reads the trigger files afresh: the engine runs only
// for enabled characters.
TEST_F(AgentRuntimeTest, EachStartMakesNewAgentsFromTheFilesAsTheyAreNow) {
    writeTriggers(*ada, R"({"enabled": true})");
    writeTriggers(*bo, R"({"enabled": false})");
    // Starting with true marks the launch; the greeting test below shows that a start with false
    // sends no startup greeting.
    runtime->startAgentsIfEnabled(true);
    const std::shared_ptr<AgentBrain> first = runtime->agentBrain();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(runtime->enabledCharacters().size(), 1);
    EXPECT_EQ(runtime->enabledCharacters().first().first->name(), QStringLiteral("Ada"));
    EXPECT_TRUE(runtime->triggerEngine()->isRunning());

    // Ada is switched off on disk before the restart, so a runtime that kept its first reading
    // would still list her.
    writeTriggers(*ada, R"({"enabled": false})");
    runtime->startAgentsIfEnabled(false);
    EXPECT_TRUE(runtime->enabledCharacters().isEmpty());
    EXPECT_FALSE(runtime->triggerEngine()->isRunning()) << "nobody enabled, nothing fires";
    const std::shared_ptr<AgentBrain>& brain = runtime->agentBrain();
    const std::shared_ptr<ConversationEngine>& engine = runtime->conversationEngine();
    ASSERT_NE(brain, nullptr) << "composed messages still need a brain";
    ASSERT_NE(engine, nullptr);
    EXPECT_NE(brain, first);
    EXPECT_EQ(brain->conversationEngine.lock(), engine) << "the brain skips while its engine talks";
    EXPECT_EQ(brain->gameViewModel, &games);
    EXPECT_EQ(engine->gameViewModel, &games);
}

TEST_F(AgentRuntimeTest, OnlyAnEnabledCharacterGreetsAtStartup) {
    // The first case shows that an empty file leaves a character enabled but without a greeting;
    // the third shows that a disabled character's greeting does not count even when another
    // character is enabled.
    const struct {
        const char* ada;
        const char* bo;
        bool greets;
    } cases[] = {
        {"{}", "{}", false},
        {R"({"enabled": true, "startupGreeting": true})", "{}", true},
        {R"({"enabled": false, "startupGreeting": true})", R"({"enabled": true})", false},
    };
    for (const auto& c : cases) {
        writeTriggers(*ada, c.ada);
        writeTriggers(*bo, c.bo);
        EXPECT_EQ(runtime->someoneGreetsAtStartup(), c.greets) << c.ada << " / " << c.bo;
    }
}

// The greeting fires at launch only; one still waiting when the agents
// restart is sent at once, and through the new brain.
TEST_F(AgentRuntimeTest, GreetingsComeAtLaunchAndACutOneGoesThroughTheNewBrain) {
    writeTriggers(*ada, R"({"enabled": true, "startupGreeting": true, "startupGreetingDelay": 0})");
    server.enqueue(textReply(QStringLiteral("Good morning!")));
    runtime->startAgentsIfEnabled(true);
    ASSERT_TRUE(server.waitForRequests(1, 5000));
    // A delay of 0 means the greeting is sent at once; its text is the startup context wrapped in
    // the system trigger format.
    EXPECT_EQ(lastContext(), "[SYSTEM TRIGGER: " + TriggerEngine::startupContext + "]\n\nDecide what to do.");
    // The restart waits for the first greeting's turn to finish, so the count below cannot include
    // a call still in flight.
    ASSERT_TRUE(waitUntil([] { return !InteractionLock::shared().isLocked(); }, 20000));
    runtime->startAgentsIfEnabled(false);
    // The 300 ms gives a wrong greeting time to reach the server before the count is checked.
    QTest::qWait(300);
    EXPECT_EQ(server.requests().size(), 1) << "a later start greets no one";

    // An hour's delay keeps this greeting waiting; with realWaits it would last until the engine
    // stops.
    writeTriggers(*ada, R"({"enabled": true, "startupGreeting": true, "startupGreetingDelay": 3600})");
    server.enqueue(textReply(QStringLiteral("Hello again!")));
    runtime->startAgentsIfEnabled(true);
    QTest::qWait(200);
    EXPECT_EQ(server.requests().size(), 1) << "the greeting waits for its delay";
    const std::weak_ptr<AgentBrain> old = runtime->agentBrain();
    // Restarting while that greeting waits sends it at once; the weak pointer expiring shows that
    // nothing still holds the first brain.
    runtime->startAgentsIfEnabled(false);
    ASSERT_TRUE(server.waitForRequests(2, 5000));
    EXPECT_TRUE(old.expired()) << "the old brain is gone; the new one thinks";
}

// Before the first start the editor's tests run on agents of the moment;
// after it, on the running ones.
TEST_F(AgentRuntimeTest, EditorTestsUseTheRunningAgentsOnceStarted) {
    // Before any start, each call returns a fresh engine, so the two results differ.
    const std::shared_ptr<ConversationEngine> temporary = runtime->conversationEngineForTest();
    ASSERT_NE(temporary, nullptr);
    EXPECT_NE(runtime->conversationEngineForTest(), temporary) << "each test conversation gets its own engine";
    server.enqueue(textReply(QStringLiteral("Testing, testing.")));
    runtime->handleTestCharacterTrigger(bo, QStringLiteral("editor test"));
    ASSERT_TRUE(server.waitForRequests(1, 5000));
    EXPECT_EQ(lastContext(), QStringLiteral("[SYSTEM TRIGGER: editor test]\n\nDecide what to do."));
    ASSERT_TRUE(waitUntil([] { return !InteractionLock::shared().isLocked(); }, 20000));

    runtime->startAgentsIfEnabled(false);
    EXPECT_EQ(runtime->conversationEngineForTest(), runtime->conversationEngine());
    // A single participant is refused before any call, so none of the replies queued below is used
    // by it.
    runtime->handleTestConversationTrigger({ada}, QStringLiteral("Alone."), 2, 0.0);
    EXPECT_FALSE(ConversationEngine::isAnyConversationRunning()) << "a conversation needs two";
    server.enqueue(textReply(QStringLiteral("Hello, Bo.")));
    server.enqueue(textReply(QStringLiteral("Hello, Ada.")));
    runtime->handleTestConversationTrigger({ada, bo}, QStringLiteral("Editor test."), 2, 0.0);
    EXPECT_TRUE(runtime->conversationEngine()->isConversationActive()) << "the running engine took it";
    ASSERT_TRUE(waitUntil([] { return !ConversationEngine::isAnyConversationRunning(); }, 20000));
    // The first model is Bo's from the character test; the conversation of two turns then calls
    // Ada and Bo in list order.
    EXPECT_EQ(server.requestedModels(), QStringList({"bo-model", "ada-model", "bo-model"}));
}

}  // namespace
