/*
 * Checks the store that keeps LLM provider entries in providers.json under a temporary home
 * folder, and the code built on it: seeding on first start, immediate saving after edits, key
 * removal on delete, and recovery after failed saves. It also checks how a provider's type change
 * rewrites its base URL and how unreadable files are set aside. Per-character llm.json handling,
 * resolution of a character's client, model and auth style, and model list fetching against a fake
 * server are covered too. The ProviderStoreTest fixture routes every KeychainHelper call to an
 * in-memory secret store for the length of each test.
 */
#include "llm/provider_store.h"
#include "core/json.h"
#include "llm/anthropic_llm_client.h"
#include "llm/character_llm_config.h"
#include "llm/llm_client_resolver.h"
#include "llm/model_list_service.h"
#include "llm/openai_llm_client.h"
#include "llm_test_helpers.h"
#include "platform/keychain_helper.h"
#include "support/blocked_folder.h"
#include "support/fake_model_server.h"
#include "support/log_capture.h"
#include "support/memory_secret_store.h"
#include "support/nested_json.h"
#include "support/plain_file.h"
#include "support/save_recovery.h"
#include "support/temp_home.h"
#include "support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using json = nlohmann::json;

// EXPECT_TRUE only records a failure and does not stop the test, so an unopenable file still
// reaches json::parse. Parsing its empty content then throws, which ends the test.
json readJson(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(path);
    return json::parse(file.readAll().toStdString());
}

class ProviderStoreTest : public ::testing::Test {
protected:
    // Keys saved by the store or by the test land in this memory store, so itemCount shows exactly
    // what was written. TearDown clears the override so no later test sees this store.
    void SetUp() override { KeychainHelper::setStore(keys); }
    void TearDown() override { KeychainHelper::setStore(nullptr); }

    QString providersPath() const { return home.filePath(QStringLiteral(".zuvapp/providers.json")); }
    QString characterFolder() const { return home.filePath(QStringLiteral(".zuvapp/characters/Zuv")); }

    // The stores created in a test read and write providers.json under this folder, as the
    // assertions on providersPath show.
    TempHome home;
    // This member is initialised before SetUp runs, so SetUp can hand it to KeychainHelper.
    std::shared_ptr<MemorySecretStore> keys = std::make_shared<MemorySecretStore>();
};

TEST_F(ProviderStoreTest, FirstStartSeedsAnthropicAndEditsPersistInOrder) {
    ProviderStore store;
    ASSERT_EQ(store.providers().size(), 1);
    const LLMProvider* seeded = store.providers().first();
    EXPECT_EQ(seeded->name(), QStringLiteral("Anthropic"));
    EXPECT_EQ(seeded->providerType(), LLMProvider::ProviderType::anthropic);
    // The key reference follows the pattern provider.<id>.apiKey and is built from the provider's
    // own id.
    EXPECT_EQ(seeded->apiKeyRef(),
              QStringLiteral("provider.") + LLMProvider::idString(seeded->id()) + QStringLiteral(".apiKey"));
    // Seeding only names the key slot; no secret exists until one is saved.
    EXPECT_EQ(keys->itemCount(), 0);

    LLMProvider* local = store.addProvider(QStringLiteral("Local"), QStringLiteral("http://127.0.0.1:11434"),
                                           LLMProvider::ProviderType::openAICompatible);
    // The file is read without an explicit save, so addProvider must have written it already.
    const json file = readJson(providersPath());
    ASSERT_EQ(file.size(), 2u);
    // The new provider must come second, after the seeded one. nlohmann objects compare by
    // content, so key order in the file does not matter here.
    EXPECT_EQ(file[1], (json{{"apiBaseURL", "http://127.0.0.1:11434"},
                             {"apiKeyRef", local->apiKeyRef().toStdString()},
                             {"id", LLMProvider::idString(local->id()).toStdString()},
                             {"name", "Local"},
                             {"providerType", "openAICompatible"}}));

    KeychainHelper::save(local->apiKeyRef(), QStringLiteral("sk"));
    store.deleteProvider(local);
    // The key is not necessarily gone when deleteProvider returns, so the test polls for up to
    // 2000 ms.
    EXPECT_TRUE(waitUntil([&] { return keys->itemCount() == 0; }, 2000)) << "the key goes with the provider";
    // The deleted provider is still dereferenced after removal, so the store must keep the object
    // alive for anyone holding the pointer.
    EXPECT_EQ(local->name(), QStringLiteral("Local")) << "holders keep a valid object";

    // A second store reads the file afresh. One entry with the seeded id shows that the delete was
    // saved and that seeding did not run again.
    ProviderStore reloaded;
    ASSERT_EQ(reloaded.providers().size(), 1);
    EXPECT_EQ(reloaded.providers().first()->id(), seeded->id());
}

class ProvidersAfterAFailedSave : public ProviderStoreTest, public ::testing::WithParamInterface<SaveRecovery> {};

// The list the settings show stays in memory while its file cannot be
// written, and reaches the file without another edit.
TEST_P(ProvidersAfterAFailedSave, EditsReachTheDiskOnceItTakesWrites) {
    ProviderStore store;
    LogCapture log;
    // The add, the rename and the explicit save all happen while the folder is blocked. The test
    // expects exactly one error in the LLMProvider log category across them.
    BlockedFolder blocked(home.filePath(QStringLiteral(".zuvapp")));
    LLMProvider* local = store.addProvider(QStringLiteral("Local"), QStringLiteral("http://127.0.0.1:11434"),
                                           LLMProvider::ProviderType::openAICompatible);
    local->setName(QStringLiteral("Renamed"));
    store.save();
    const QStringList errors = log.errors("LLMProvider");
    EXPECT_EQ(errors.size(), 1) << errors.join('\n').toStdString();
    EXPECT_TRUE(errors.value(0).startsWith("Failed to save providers: ")) << errors.value(0).toStdString();

    // No further edit follows the release, so the pending list must reach the file through the
    // recovery path alone.
    blocked.release();
    const auto saved = [&] {
        // Parsing with exceptions disabled yields a discarded value for a missing or partial file.
        // is_array is then false, and the poll keeps waiting instead of throwing.
        const json file = json::parse(readAll(providersPath()).toStdString(), nullptr, false);
        return file.is_array() && file.size() == 2 && file[1]["name"] == "Renamed";
    };
    EXPECT_TRUE(recoverSave(GetParam(), saved)) << readAll(providersPath()).constData();
}

// The name generator turns each SaveRecovery value into a readable test name.
INSTANTIATE_TEST_SUITE_P(Recoveries, ProvidersAfterAFailedSave,
                         ::testing::Values(SaveRecovery::retry, SaveRecovery::quit),
                         [](const auto& info) { return saveRecoveryName(info.param); });

struct KeyringCase {
    const char* name;
    std::chrono::milliseconds delay;  // 0: the real keyring of the test session
};

// Unlike ProviderStoreTest, this fixture installs no memory store in the session case, so keys go
// to the real keyring of the test session.
class ProviderKeyOnQuit : public ::testing::TestWithParam<KeyringCase> {
protected:
    void SetUp() override {
        // A zero delay leaves KeychainHelper on the session keyring. Any other delay swaps in a
        // memory store that slows each operation by that amount.
        if (GetParam().delay.count() == 0)
            return;
        slow = std::make_shared<MemorySecretStore>();
        slow->setDelay(GetParam().delay);
        KeychainHelper::setStore(slow);
    }
    void TearDown() override { KeychainHelper::setStore(nullptr); }

    // Asked without waiting in line behind the removal.
    bool isKeyLeft(const QString& account) const {
        // Only one key is saved in this test, so for the slow store any remaining item means the
        // deleted provider's key survived.
        return slow ? slow->itemCount() > 0 : KeychainHelper::load(account).has_value();
    }

    TempHome home;
    std::shared_ptr<MemorySecretStore> slow;
};

TEST_P(ProviderKeyOnQuit, QuittingRightAfterADeleteLeavesNoKeyBehind) {
    ProviderStore store;
    LLMProvider* provider =
        store.addProvider(QStringLiteral("Doomed"), QString::fromLatin1(LLMProvider::anthropicBaseURL),
                          LLMProvider::ProviderType::anthropic);
    const QString account = provider->apiKeyRef();
    ASSERT_TRUE(KeychainHelper::save(account, QStringLiteral("sk-doomed")));
    // The single-shot runs once exec starts. Quitting straight after the delete gives the removal
    // no further event-loop turns of its own, so the store has to finish it before the process
    // leaves exec.
    QTimer::singleShot(0, &store, [&] {
        store.deleteProvider(provider);
        QCoreApplication::quit();
    });
    QCoreApplication::exec();
    EXPECT_FALSE(isKeyLeft(account));
    // This removes the key from the real keyring even if the expectation above failed.
    KeychainHelper::remove(account);
}

// With a 500 ms delay the removal outlasts the quit request, which is the case the test exists to
// cover.
INSTANTIATE_TEST_SUITE_P(Keyrings, ProviderKeyOnQuit,
                         ::testing::Values(KeyringCase{"session", std::chrono::milliseconds(0)},
                                           KeyringCase{"slow", std::chrono::milliseconds(500)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LLMProviderTest, TypeChangeReplacesOnlyDefaultBaseURLs) {
    using Type = LLMProvider::ProviderType;
    struct Case {
        const char* before;
        Type to;
        QString after;
    };
    // Every provider starts as anthropic. An empty URL becomes the Azure default, and the
    // Anthropic default becomes empty for openAICompatible. The Azure resource URL is replaced by
    // the Anthropic default, while a local address is kept.
    const std::vector<Case> cases = {
        {"", Type::azureAnthropic, QString::fromLatin1(LLMProvider::azureAnthropicBaseURL)},
        {LLMProvider::anthropicBaseURL, Type::openAICompatible, QString()},
        {"https://myres.openai.azure.com/anthropic", Type::anthropic,
         QString::fromLatin1(LLMProvider::anthropicBaseURL)},
        {"http://127.0.0.1:11434", Type::anthropic, QStringLiteral("http://127.0.0.1:11434")},
    };
    for (const Case& c : cases) {
        LLMProvider provider(QStringLiteral("p"), QString::fromLatin1(c.before), Type::anthropic);
        provider.changeType(c.to);
        EXPECT_EQ(provider.apiBaseURL(), c.after) << c.before;
        EXPECT_EQ(provider.providerType(), c.to);
    }
}

TEST_F(ProviderStoreTest, UnreadableFilesAreSetAsideAndDefaultsUsed) {
    // An empty array falls back to the seeded default without being set aside. Text that is not
    // JSON, and an entry whose providerType is not a known type, are both moved to a
    // providers.json.corrupt-* file.
    for (
        const QByteArray& content :
        {QByteArray("[]"), QByteArray("not json"),
         QByteArray(
             R"([{"id":"5C3F9B6E-2D7A-4E1B-9C0D-3A2B1C0D9E8F","name":"x","apiBaseURL":"u","apiKeyRef":"r","providerType":"claude"}])")}) {
        SCOPED_TRACE(content.constData());
        // Each case gets its own TempHome, so one case's leftovers cannot affect the next.
        TempHome fresh;
        const QString path = fresh.filePath(QStringLiteral(".zuvapp/providers.json"));
        writeFile(path, content);
        ProviderStore store;
        ASSERT_EQ(store.providers().size(), 1);
        EXPECT_EQ(store.providers().first()->name(), QStringLiteral("Anthropic"));
        const QStringList asides =
            QDir(fresh.filePath(QStringLiteral(".zuvapp"))).entryList({QStringLiteral("providers.json.corrupt-*")});
        EXPECT_EQ(asides.size(), content == "[]" ? 0 : 1);
    }
}

TEST_F(ProviderStoreTest, CharacterConfigRoundTripsAndRejectsBadIds) {
    QDir().mkpath(characterFolder());
    CharacterLLMConfig config;
    config.defaultFace = QStringLiteral("happy");
    // Only the field that was set is written, so the saved file holds just defaultFace.
    config.save(characterFolder());
    EXPECT_EQ(readJson(characterFolder() + QStringLiteral("/llm.json")), json({{"defaultFace", "happy"}}));
    EXPECT_EQ(CharacterLLMConfig::load(characterFolder()), config);

    // A providerID that is not a valid id makes load return a default config as a whole, so the
    // modelID in the same file is dropped too.
    writeFile(characterFolder() + QStringLiteral("/llm.json"), R"({"providerID":"abc","modelID":"m"})");
    EXPECT_EQ(CharacterLLMConfig::load(characterFolder()), CharacterLLMConfig());
    // A missing folder also yields the default config rather than an error.
    EXPECT_EQ(CharacterLLMConfig::load(home.filePath(QStringLiteral("nowhere"))), CharacterLLMConfig());
}

TEST_F(ProviderStoreTest, ResolutionPicksProviderKeyModelAndProtocol) {
    ProviderStore store;
    LLMProvider* anthropic = store.providers().first();
    LLMProvider* azure = store.addProvider(QStringLiteral("Azure"), QStringLiteral("https://r.example/anthropic"),
                                           LLMProvider::ProviderType::azureAnthropic);
    LLMProvider* local = store.addProvider(QStringLiteral("Local"), QStringLiteral("http://127.0.0.1:1/"),
                                           LLMProvider::ProviderType::openAICompatible);
    KeychainHelper::save(anthropic->apiKeyRef(), QStringLiteral("sk-a"));
    KeychainHelper::save(azure->apiKeyRef(), QStringLiteral("sk-z"));
    // A saved empty string counts as no key, so the case that selects this provider must fail to
    // resolve.
    KeychainHelper::save(local->apiKeyRef(), QString());
    QDir().mkpath(characterFolder());
    const QString configPath = characterFolder() + QStringLiteral("/llm.json");
    const auto id = [](const LLMProvider* p) { return LLMProvider::idString(p->id()).toStdString(); };

    struct Case {
        const char* name;
        json config;
        std::optional<QString> model;
        const char* clientType;
    };
    // An absent choice picks the first provider with its default model, and an empty modelID is
    // passed through as is. The Azure provider resolves through the Anthropic client. A provider
    // with an empty key, or an id not in the store, gives no result, which the nullopt model
    // marks.
    const std::vector<Case> cases = {
        {"no choice: first provider, default model", json::object(), QStringLiteral("claude-sonnet-4-20250514"),
         "anthropic"},
        {"model only", json{{"modelID", "claude-opus-4-6"}}, QStringLiteral("claude-opus-4-6"), "anthropic"},
        {"empty model id is kept", json{{"modelID", ""}}, QString(""), "anthropic"},
        {"azure", json{{"providerID", id(azure)}}, QStringLiteral("claude-sonnet-4-20250514"), "azure"},
        {"empty key", json{{"providerID", id(local)}}, std::nullopt, nullptr},
        {"unknown provider", json{{"providerID", "5C3F9B6E-2D7A-4E1B-9C0D-3A2B1C0D9E8F"}}, std::nullopt, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(configPath, QByteArray::fromStdString(c.config.dump()));
        const auto resolved =
            QCoro::waitFor(LLMClientResolver::resolve(QStringLiteral("Zuv"), characterFolder(), &store));
        // Comparing has_value on both sides checks the failing cases without touching their unset
        // fields.
        ASSERT_EQ(resolved.has_value(), c.model.has_value());
        if (!resolved)
            continue;
        EXPECT_EQ(resolved->model, *c.model);
        // Every case that resolves in this table yields an AnthropicLLMClient, the Azure one
        // included.
        const auto* client = dynamic_cast<const AnthropicLLMClient*>(resolved->client.get());
        ASSERT_NE(client, nullptr);
        // Azure authenticates with a bearer token, and the plain Anthropic provider uses the
        // x-api-key header. clientType is read only here, so it is never null when compared.
        EXPECT_EQ(client->client().authStyle(), QByteArray(c.clientType) == "azure"
                                                    ? AnthropicClient::AuthStyle::bearer
                                                    : AnthropicClient::AuthStyle::xApiKey);
    }

    // Giving the local provider a real key makes it resolvable, and the resolved client is then
    // the OpenAI-compatible one.
    KeychainHelper::save(local->apiKeyRef(), QStringLiteral("sk-l"));
    writeFile(configPath, QByteArray::fromStdString(json{{"providerID", id(local)}}.dump()));
    const auto first = QCoro::waitFor(LLMClientResolver::resolve(QStringLiteral("Zuv"), characterFolder(), &store));
    const auto second = QCoro::waitFor(LLMClientResolver::resolve(QStringLiteral("Zuv"), characterFolder(), &store));
    ASSERT_TRUE(first && second);
    const auto* openAI = dynamic_cast<const OpenAILLMClient*>(first->client.get());
    ASSERT_NE(openAI, nullptr);
    EXPECT_EQ(openAI->baseURL(), QStringLiteral("http://127.0.0.1:1"));
    // Each resolve builds a fresh client, so the two shared pointers differ.
    EXPECT_NE(first->client, second->client);
    EXPECT_EQ(LLMClientResolver::providerLabel(characterFolder(), store), QStringLiteral("openAICompatible"));
}

TEST_F(ProviderStoreTest, ModelListsAreSortedAndFailuresDescribed) {
    FakeModelServer server;
    ProviderStore store;
    LLMProvider* anthropic = store.providers().first();
    // The trailing slash added here must not change the request path, which is still expected to
    // be /v1/models.
    anthropic->setApiBaseURL(server.baseURL() + QStringLiteral("/"));
    LLMProvider* azure = store.addProvider(QStringLiteral("Azure"), QStringLiteral("https://r.example/anthropic"),
                                           LLMProvider::ProviderType::azureAnthropic);
    LLMProvider* openAI =
        store.addProvider(QStringLiteral("Local"), server.baseURL(), LLMProvider::ProviderType::openAICompatible);

    // Turning a thrown ModelListError into its description lets every check compare one variant.
    // std::get throws if the other alternative comes back.
    const auto fetch = [](const LLMProvider* provider) -> std::variant<QList<QString>, QString> {
        try {
            return waitOrThrow(ModelListService::fetchModels(provider));
        } catch (const ModelListService::ModelListError& error) {
            return error.description();
        }
    };
    // With no key the fetch fails before any request is made.
    EXPECT_EQ(std::get<QString>(fetch(azure)), QStringLiteral("No API key set for this provider."));
    KeychainHelper::save(azure->apiKeyRef(), QStringLiteral("k"));
    KeychainHelper::save(anthropic->apiKeyRef(), QStringLiteral("ka"));
    KeychainHelper::save(openAI->apiKeyRef(), QStringLiteral("ko"));
    // Azure returns a list of three models without any request reaching the fake server.
    EXPECT_EQ(std::get<QList<QString>>(fetch(azure)).size(), 3);
    EXPECT_TRUE(server.requests().isEmpty());

    server.enqueue(FakeModelServer::json(200, R"({"data":[{"id":"b"},{"id":"a","display_name":"A"},{"id":"c"}]})"));
    // The server sends b, a, c, and the list comes back sorted by id. The display_name of model a
    // does not replace its id.
    EXPECT_EQ(std::get<QList<QString>>(fetch(anthropic)),
              (QList<QString>{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(server.requests().last().path, "/v1/models");
    EXPECT_EQ(server.requests().last().headers.value("x-api-key"), "ka");

    server.enqueue(FakeModelServer::json(401, "{}"));
    EXPECT_EQ(std::get<QString>(fetch(openAI)), QStringLiteral("HTTP 401 error fetching models."));
    EXPECT_EQ(server.requests().last().headers.value("authorization"), "Bearer ko");
    // A body without a data field is reported as unparsable rather than as an empty list.
    server.enqueue(FakeModelServer::json(200, R"({"models":[]})"));
    EXPECT_EQ(std::get<QString>(fetch(openAI)), QStringLiteral("Could not parse model list."));
}

TEST_F(ProviderStoreTest, ModelListsOfAnotherShapeCannotBeParsed) {
    FakeModelServer server;
    ProviderStore store;
    LLMProvider* anthropic = store.providers().first();
    anthropic->setApiBaseURL(server.baseURL());
    LLMProvider* openAI =
        store.addProvider(QStringLiteral("Local"), server.baseURL(), LLMProvider::ProviderType::openAICompatible);
    KeychainHelper::save(anthropic->apiKeyRef(), QStringLiteral("ka"));
    KeychainHelper::save(openAI->apiKeyRef(), QStringLiteral("ko"));
    struct Case {
        const LLMProvider* provider;
        QByteArray body;
        bool parses;
    };
    // The data field must be an array of objects with string ids, and a top-level array is
    // rejected. A numeric display_name passes for OpenAI but fails for Anthropic, which accepts
    // null. One outer object holding maxJsonDepth - 1 nested arrays in an unused field must parse,
    // while 150,000 nested arrays must be reported as unparsable.
    const Case cases[] = {
        {openAI, R"({"data":[{"id":"a","display_name":5}],"object":"list"})", true},
        {anthropic, R"({"data":[{"id":"a","display_name":null}]})", true},
        {openAI, R"({"data":{"first":{"id":"a"}}})", false},
        {openAI, R"({"data":null})", false},
        {openAI, R"({"data":["a"]})", false},
        {openAI, R"({"data":[{"id":7}]})", false},
        {openAI, R"({"data":[{"name":"a"}]})", false},
        {anthropic, R"({"data":[{"id":"a","display_name":5}]})", false},
        {anthropic, "[]", false},
        {openAI, R"({"data":[{"id":"a"}],"x":)" + nestedArrays(maxJsonDepth - 1) + "}", true},
        {openAI, R"({"data":[{"id":"a"}],"x":)" + nestedArrays(150'000) + "}", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.left(80).constData());
        // Each fetch consumes one queued reply, so the server needs a new one for every case.
        server.enqueue(FakeModelServer::json(200, c.body));
        try {
            EXPECT_EQ(waitOrThrow(ModelListService::fetchModels(c.provider)), QList<QString>{QStringLiteral("a")});
            // Reaching this line means the body parsed, which only the cases marked parses allow.
            // The catch branch checks the reverse.
            EXPECT_TRUE(c.parses);
        } catch (const ModelListService::ModelListError& error) {
            EXPECT_EQ(error.description(), QStringLiteral("Could not parse model list."));
            EXPECT_FALSE(c.parses);
        }
    }
}

}  // namespace
