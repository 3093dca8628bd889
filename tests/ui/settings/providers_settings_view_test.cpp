#include "ui/settings/providers_settings_view.h"

#include "llm/provider_store.h"
#include "platform/keychain_helper.h"
#include "support/fake_model_server.h"
#include "support/memory_secret_store.h"
#include "support/temp_home.h"
#include "support/wait_until.h"
#include "ui/settings/provider_row.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace {

using Type = LLMProvider::ProviderType;

// A keyring that takes its time and remembers every save, to see writes
// overlap or overtake each other.
class SlowKeyring : public SecretStore {
public:
    SlowKeyring() { memory_.setDelay(std::chrono::milliseconds(150)); }

    bool save(const QString& account, const QString& secret) override {
        const int now = ++inFlight_;
        maxInFlight_ = std::max(maxInFlight_.load(), now);
        const bool stored = memory_.save(account, secret);
        {
            std::lock_guard lock(mutex_);
            saved_.append(secret);
        }
        --inFlight_;
        return stored;
    }
    std::optional<QString> load(const QString& account) override { return memory_.load(account); }
    Removal remove(const QString& account) override { return memory_.remove(account); }

    QStringList saved() const {
        std::lock_guard lock(mutex_);
        return saved_;
    }
    int maxInFlight() const { return maxInFlight_; }

private:
    MemorySecretStore memory_;
    mutable std::mutex mutex_;
    QStringList saved_;
    std::atomic<int> inFlight_{0};
    std::atomic<int> maxInFlight_{0};
};

class ProvidersTab : public ::testing::Test {
protected:
    void SetUp() override { KeychainHelper::setStore(keyring); }
    void TearDown() override { KeychainHelper::setStore(nullptr); }

    LLMProvider* add(const QString& name, const QString& baseURL, Type type) {
        return store.addProvider(name, baseURL, type);
    }

    ProviderRow* row(const LLMProvider* provider) const { return view->row(provider->id()); }

    template <typename T>
    T* in(const LLMProvider* provider, const char* name) const {
        auto* found = row(provider)->findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Types into the key field as a user does, then leaves it with Return.
    void enterKey(const LLMProvider* provider, const QString& text) {
        auto* field = in<QLineEdit>(provider, "apiKey");
        field->selectAll();
        if (text.isEmpty())
            QTest::keyClick(field, Qt::Key_Backspace);
        else
            QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    nlohmann::json file() const {
        QFile stored(store.storagePath());
        if (!stored.open(QIODevice::ReadOnly))
            return {};
        return nlohmann::json::parse(stored.readAll().toStdString());
    }

    nlohmann::json record(const LLMProvider* provider) const {
        for (const auto& entry : file())
            if (entry.at("id") == LLMProvider::idString(provider->id()).toStdString())
                return entry;
        return {};
    }

    TempHome home;
    std::shared_ptr<SecretStore> keyring = std::make_shared<MemorySecretStore>();
    ProviderStore store;
    int restarts = 0;
    std::unique_ptr<ProvidersSettingsView> view =
        std::make_unique<ProvidersSettingsView>(&store, [this] { ++restarts; });
};

TEST_F(ProvidersTab, AddingAndDeletingProviders) {
    auto* addButton = view->findChild<QPushButton*>(QStringLiteral("addProvider"));
    addButton->click();
    addButton->click();
    ASSERT_EQ(store.providers().size(), 3);
    EXPECT_EQ(file().size(), 3u);
    const LLMProvider* first = store.providers()[1];
    const LLMProvider* second = store.providers()[2];
    EXPECT_NE(first->id(), second->id());
    for (const LLMProvider* added : {first, second}) {
        EXPECT_EQ(record(added).at("name"), "New Provider");
        EXPECT_EQ(record(added).at("providerType"), "anthropic");
        EXPECT_EQ(record(added).at("apiBaseURL"), LLMProvider::anthropicBaseURL);
        EXPECT_FALSE(row(added)->hasKey());
        EXPECT_FALSE(row(added)->isExpanded());
    }
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("providerCount"))->text(), QStringLiteral("3 provider(s)"));
    EXPECT_EQ(restarts, 0);

    keyring->save(store.providers()[0]->apiKeyRef(), QStringLiteral("sk-old"));
    for (LLMProvider* provider : QList<LLMProvider*>(store.providers()))
        in<QPushButton>(provider, "delete")->click();
    EXPECT_TRUE(file().empty());
    EXPECT_EQ(restarts, 3);
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("providerCount"))->text(), QStringLiteral("0 provider(s)"));
    view->show();
    QTest::qWait(50);
    EXPECT_TRUE(waitUntil([this] { return view->findChildren<ProviderRow*>().isEmpty(); }));
    EXPECT_TRUE(waitUntil([this] { return std::static_pointer_cast<MemorySecretStore>(keyring)->itemCount() == 0; }));
}

struct TypeSwitch {
    const char* before;
    Type from;
    Type to;
    const char* after;
};

class ProvidersTabTypes : public ProvidersTab, public ::testing::WithParamInterface<TypeSwitch> {};

TEST_P(ProvidersTabTypes, ATypeSwitchReplacesOnlyADefaultBaseURL) {
    LLMProvider* provider = add(QStringLiteral("P"), QString::fromUtf8(GetParam().before), GetParam().from);
    row(provider)->setExpanded(true);
    const QStringList segments = {QStringLiteral("Anthropic"), QStringLiteral("Azure Anthropic"),
                                  QStringLiteral("OpenAI-compat")};
    row(provider)->findChild<QPushButton*>(segments[int(GetParam().to)])->click();
    EXPECT_EQ(record(provider).at("apiBaseURL"), GetParam().after);
    EXPECT_EQ(record(provider).at("providerType"), LLMProvider::typeString(GetParam().to).toStdString());
    EXPECT_EQ(in<QLineEdit>(provider, "baseURL")->text(), QString::fromUtf8(GetParam().after));
    EXPECT_EQ(restarts, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Switches, ProvidersTabTypes,
    ::testing::Values(TypeSwitch{"https://api.anthropic.com", Type::anthropic, Type::openAICompatible, ""},
                      TypeSwitch{"", Type::openAICompatible, Type::anthropic, "https://api.anthropic.com"},
                      TypeSwitch{"https://api.anthropic.com", Type::anthropic, Type::azureAnthropic,
                                 "https://<resource>.openai.azure.com/anthropic"},
                      TypeSwitch{"https://mine.openai.azure.com/anthropic", Type::azureAnthropic, Type::anthropic,
                                 "https://api.anthropic.com"},
                      TypeSwitch{"http://localhost:8080", Type::openAICompatible, Type::anthropic,
                                 "http://localhost:8080"},
                      // A click on the type already chosen changes nothing.
                      TypeSwitch{"https://mine.openai.azure.com/anthropic", Type::azureAnthropic, Type::azureAnthropic,
                                 "https://mine.openai.azure.com/anthropic"}));

TEST_F(ProvidersTab, RecordEditsAreSavedAtOnceAndABaseURLRestartsAgentsWhenTypingRests) {
    LLMProvider* provider = add(QStringLiteral("P"), {}, Type::openAICompatible);
    row(provider)->setExpanded(true);
    view->show();
    QTest::keyClicks(in<QLineEdit>(provider, "name"), QStringLiteral("2"));
    EXPECT_EQ(record(provider).at("name"), "P2");
    EXPECT_EQ(in<QLabel>(provider, "providerName")->text(), QStringLiteral("P2"));

    auto* baseURL = in<QLineEdit>(provider, "baseURL");
    auto* warning = in<QLabel>(provider, "baseURLWarning");
    QTest::keyClicks(baseURL, QStringLiteral("http://192.168.1.20:11434"));
    EXPECT_EQ(record(provider).at("apiBaseURL"), "http://192.168.1.20:11434");
    EXPECT_TRUE(warning->isVisible());
    EXPECT_EQ(restarts, 0) << "not while typing";
    EXPECT_TRUE(waitUntil([this] { return restarts == 1; }, 3000));

    baseURL->selectAll();
    QTest::keyClicks(baseURL, QStringLiteral("http://localhost:11434"));
    EXPECT_FALSE(warning->isVisible());
    QTest::keyClick(baseURL, Qt::Key_Return);
    EXPECT_EQ(restarts, 2) << "leaving the field ends the pause";
    QTest::qWait(ProviderRow::editingPauseMs + 200);
    EXPECT_EQ(restarts, 2);
}

TEST_F(ProvidersTab, KeysAreStoredTrimmedAndClearedInTheDesktopKeyring) {
    KeychainHelper::setStore(nullptr);  // the keyring of the test session
    LLMProvider* provider = add(QStringLiteral("P"), {}, Type::anthropic);
    row(provider)->setExpanded(true);
    auto* field = in<QLineEdit>(provider, "apiKey");
    auto* fetch = in<QPushButton>(provider, "fetchModels");
    EXPECT_FALSE(fetch->isEnabled());

    QTest::keyClicks(field, QStringLiteral("  sk-test "));
    EXPECT_EQ(KeychainHelper::load(provider->apiKeyRef()), std::nullopt) << "typing alone writes nothing yet";
    ASSERT_TRUE(waitUntil([this] { return restarts == 1; }, 5000)) << "written once typing rests";
    EXPECT_EQ(KeychainHelper::load(provider->apiKeyRef()), QStringLiteral("sk-test"));
    EXPECT_EQ(field->text(), QStringLiteral("  sk-test "));
    EXPECT_TRUE(row(provider)->hasKey());
    EXPECT_TRUE(fetch->isEnabled());
    EXPECT_EQ(in<QLabel>(provider, "keyCaption")->text(),
              QStringLiteral("Stored in your desktop keyring (Secret Service)."));

    enterKey(provider, {});
    ASSERT_TRUE(waitUntil([this] { return restarts == 2; }, 5000));
    EXPECT_EQ(KeychainHelper::load(provider->apiKeyRef()), std::nullopt);
    EXPECT_FALSE(row(provider)->hasKey());
    EXPECT_FALSE(fetch->isEnabled());
    QTest::qWait(ProviderRow::editingPauseMs + 200);
    EXPECT_EQ(restarts, 2) << "one restart per write";
}

TEST_F(ProvidersTab, AKeyStoredElsewhereIsShownOnceTheProviderSignalsIt) {
    LLMProvider* provider = store.providers().first();
    QTest::qWait(100);  // the row's first look at the keyring
    ASSERT_FALSE(row(provider)->hasKey());
    keyring->save(provider->apiKeyRef(), QStringLiteral("sk-from-onboarding"));
    emit provider->changed();
    EXPECT_TRUE(waitUntil([&] { return row(provider)->hasKey(); }));
    EXPECT_EQ(in<QLineEdit>(provider, "apiKey")->text(), QStringLiteral("sk-from-onboarding"));
}

TEST_F(ProvidersTab, AKeyThatCannotBeStoredIsShownAsNotStored) {
    std::static_pointer_cast<MemorySecretStore>(keyring)->setUnavailable(true);
    LLMProvider* provider = add(QStringLiteral("P"), {}, Type::anthropic);
    row(provider)->setExpanded(true);
    enterKey(provider, QStringLiteral("sk-test"));
    auto* caption = in<QLabel>(provider, "keyCaption");
    ASSERT_TRUE(waitUntil(
        [caption] { return caption->text() == QStringLiteral("No keyring available — key not stored"); }, 5000));
    EXPECT_FALSE(row(provider)->hasKey());
    EXPECT_EQ(restarts, 0);

    std::static_pointer_cast<MemorySecretStore>(keyring)->setUnavailable(false);
    enterKey(provider, QStringLiteral("sk-again"));
    ASSERT_TRUE(waitUntil([this] { return restarts == 1; }, 5000));
    EXPECT_EQ(caption->text(), QStringLiteral("Stored in your desktop keyring (Secret Service)."));
}

TEST_F(ProvidersTab, AKeyTheKeyringRefusesToRemoveIsShownAsStillStored) {
    LLMProvider* provider = add(QStringLiteral("P"), {}, Type::anthropic);
    keyring->save(provider->apiKeyRef(), QStringLiteral("sk-kept"));
    emit provider->changed();
    ASSERT_TRUE(waitUntil([&] { return row(provider)->hasKey(); }));
    row(provider)->setExpanded(true);

    std::static_pointer_cast<MemorySecretStore>(keyring)->setUnavailable(true);
    enterKey(provider, {});
    auto* caption = in<QLabel>(provider, "keyCaption");
    ASSERT_TRUE(waitUntil(
        [caption] {
            return caption->text() == QStringLiteral("The keyring did not remove the key — it is still stored");
        },
        5000));
    EXPECT_TRUE(row(provider)->hasKey());
    EXPECT_EQ(restarts, 0) << "the agents keep the key they use";
    std::static_pointer_cast<MemorySecretStore>(keyring)->setUnavailable(false);
    EXPECT_EQ(keyring->load(provider->apiKeyRef()), QStringLiteral("sk-kept"));

    // Clearing a key that is not there is no failure.
    ASSERT_EQ(keyring->remove(provider->apiKeyRef()), SecretStore::Removal::removed);
    QTest::keyClicks(in<QLineEdit>(provider, "apiKey"), QStringLiteral("x"));
    QTest::keyClick(in<QLineEdit>(provider, "apiKey"), Qt::Key_Backspace);
    QTest::keyClick(in<QLineEdit>(provider, "apiKey"), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([this] { return restarts == 1; }, 5000));
    EXPECT_FALSE(row(provider)->hasKey());
    EXPECT_EQ(caption->text(), QStringLiteral("Stored in your desktop keyring (Secret Service)."));
}

// Writes of one account never run side by side, so an older value cannot
// land after a newer one; values that queue up behind a write collapse into
// the last of them.
TEST_F(ProvidersTab, TheLastKeyWins) {
    auto slow = std::make_shared<SlowKeyring>();
    KeychainHelper::setStore(slow);
    LLMProvider* provider = add(QStringLiteral("P"), {}, Type::anthropic);
    row(provider)->setExpanded(true);
    auto* field = in<QLineEdit>(provider, "apiKey");
    for (const char* typed : {"a", "b", "c"}) {
        QTest::keyClicks(field, QLatin1String(typed));
        QTest::keyClick(field, Qt::Key_Return);
    }
    ASSERT_TRUE(waitUntil([this] { return restarts == 1; }, 5000));
    EXPECT_EQ(slow->load(provider->apiKeyRef()), QStringLiteral("abc"));
    EXPECT_EQ(slow->saved(), (QStringList{QStringLiteral("a"), QStringLiteral("abc")}));
    EXPECT_EQ(slow->maxInFlight(), 1);
    QTest::qWait(ProviderRow::editingPauseMs + 200);
    EXPECT_EQ(restarts, 1);
}

class ProvidersTabModels : public ProvidersTab {
protected:
    void SetUp() override {
        ProvidersTab::SetUp();
        provider = add(QStringLiteral("Local"), server.baseURL(), Type::openAICompatible);
        keyring->save(provider->apiKeyRef(), QStringLiteral("sk-local"));
        // A new window's rows read the stored key into their fields.
        view = std::make_unique<ProvidersSettingsView>(&store, [this] { ++restarts; });
        row(provider)->setExpanded(true);
        auto* key = in<QLineEdit>(provider, "apiKey");
        ASSERT_TRUE(waitUntil([key] { return key->text() == QStringLiteral("sk-local"); }));
        fetchButton = in<QPushButton>(provider, "fetchModels");
        ASSERT_TRUE(fetchButton->isEnabled());
    }

    bool settled() const {
        return waitUntil([this] { return !row(provider)->isFetchingModels(); }, 5000);
    }

    FakeModelServer server;
    LLMProvider* provider = nullptr;
    QPushButton* fetchButton = nullptr;
};

TEST_F(ProvidersTabModels, FetchShowsTheModelsAndKeepsThemWhenALaterFetchFails) {
    server.enqueue(FakeModelServer::json(200, R"({"data":[{"id":"qwen"},{"id":"llama"},{"id":"mistral"}]})"));
    fetchButton->click();
    EXPECT_TRUE(row(provider)->isFetchingModels());
    EXPECT_FALSE(fetchButton->isEnabled());
    ASSERT_TRUE(settled());
    EXPECT_EQ(row(provider)->availableModels(),
              (QList<QString>{QStringLiteral("llama"), QStringLiteral("mistral"), QStringLiteral("qwen")}));
    EXPECT_EQ(server.requests().last().headers.value("authorization"), "Bearer sk-local");
    EXPECT_EQ(in<QLabel>(provider, "modelCount")->text(), QStringLiteral("3 model(s)"));

    server.enqueue(FakeModelServer::json(401, "{}"));
    fetchButton->click();
    ASSERT_TRUE(settled());
    EXPECT_EQ(row(provider)->fetchError(), QStringLiteral("HTTP 401 error fetching models."));
    EXPECT_EQ(row(provider)->availableModels().size(), 3);

    server.enqueue(FakeModelServer::json(200, R"({"data":[]})"));
    fetchButton->click();
    EXPECT_EQ(row(provider)->fetchError(), std::nullopt) << "cleared as the fetch starts";
    ASSERT_TRUE(settled());
}

// At the settings window's narrowest and opening widths every chip is whole
// and in sight: the chips take as many lines as they need and the row grows
// to hold them.
TEST_F(ProvidersTabModels, EveryFetchedModelStaysInSight) {
    const QStringList& models = FakeModelServer::manyModels;
    server.enqueue(FakeModelServer::models(models));
    fetchButton->click();
    ASSERT_TRUE(settled());
    QList<QLabel*> chips;
    for (QLabel* label : row(provider)->findChildren<QLabel*>())
        if (models.contains(label->text()))
            chips.append(label);
    ASSERT_EQ(chips.size(), models.size());

    for (int width : {700, 840}) {
        SCOPED_TRACE(width);
        // Tall enough that the row is not scrolled out of sight.
        view->resize(width, 2000);
        view->show();
        QCoreApplication::processEvents();
        for (QLabel* chip : chips) {
            SCOPED_TRACE(chip->text().toStdString());
            EXPECT_EQ(chip->visibleRegion(), QRegion(chip->rect()));
            EXPECT_GE(chip->width(), chip->sizeHint().width());
        }
        EXPECT_GT(chips.last()->mapTo(row(provider), QPoint()).y(), chips.first()->mapTo(row(provider), QPoint()).y());
    }
}

TEST_F(ProvidersTabModels, AResultForSettingsChangedMeanwhileIsDropped) {
    server.enqueue(FakeModelServer::json(200, R"({"data":[{"id":"old"}]})"));
    fetchButton->click();
    QTest::keyClicks(in<QLineEdit>(provider, "baseURL"), QStringLiteral("/v2"));
    ASSERT_TRUE(settled());
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(row(provider)->availableModels().isEmpty());
    EXPECT_EQ(row(provider)->fetchError(), std::nullopt);
}

TEST_F(ProvidersTabModels, DeletingTheProviderCancelsItsFetch) {
    FakeModelServer::Reply slow = FakeModelServer::sse({"{\"data\":", "[]}"});
    slow.pauseMs = 1000;
    server.enqueue(slow);
    fetchButton->click();
    ASSERT_TRUE(server.waitForRequests(1));
    in<QPushButton>(provider, "delete")->click();
    EXPECT_TRUE(waitUntil([this] { return server.abortedStreams() == 1; }, 4000));
}

}  // namespace
