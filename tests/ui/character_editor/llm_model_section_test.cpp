/*
 * Tests the section that picks a character's LLM provider and model. The provider menu follows the
 * provider store. The model field writes llm.json on every keystroke and restarts the agents once
 * typing rests. Fetch Models asks the chosen provider's server for its model list and shows each
 * model as a chip that selects it. The fixture swaps an in-memory secret store into KeychainHelper
 * for each test and points local providers at a FakeModelServer, whose replies are queued before
 * each fetch. The section is built on first use, so a test can arrange providers or the config
 * first and rebuild it by resetting section_.
 */
#include "character_editor_fixture.h"

#include "core/json.h"
#include "llm/llm_provider.h"
#include "platform/keychain_helper.h"
#include "support/fake_model_server.h"
#include "support/memory_secret_store.h"
#include "support/wait_until.h"
#include "ui/character_editor/character_detail_view.h"
#include "ui/character_editor/choice_menu.h"
#include "ui/character_editor/llm_model_section.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <optional>

namespace {

using json = nlohmann::json;
using Type = LLMProvider::ProviderType;

// Picks a menu option the way a user does: open the menu, click the row.
void choose(QComboBox* menu, const QString& value) {
    // The lookup matches the option's value rather than its shown text, and a missing value stops
    // the test here instead of clicking the wrong row.
    const int index = menu->findData(value);
    ASSERT_GE(index, 0) << qPrintable(value);
    menu->showPopup();
    QAbstractItemView* list = menu->view();
    // Clicks the centre of the row's rectangle inside the popup, so the choice goes through the
    // same signals as a real click.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(index, 0)).center());
    // A closed popup shows that the click landed on a row and was taken.
    ASSERT_FALSE(list->isVisible());
}

QStringList optionTexts(const QComboBox* menu) {
    QStringList texts;
    for (int i = 0; i < menu->count(); ++i)
        texts << menu->itemText(i);
    return texts;
}

class LLMModelSectionTest : public CharacterEditorFixture {
protected:
    // Keys saved by the tests live only in memory. TearDown removes the store so that no later
    // test reaches this one.
    void SetUp() override { KeychainHelper::setStore(keys); }
    void TearDown() override { KeychainHelper::setStore(nullptr); }

    // A provider on the fake server, with a key unless told otherwise.
    LLMProvider* addLocal(const QString& name = QStringLiteral("Local"), bool withKey = true) {
        // The provider points at the fake server. Its key is saved under the provider's own
        // reference, which the fetch later sends as a Bearer token.
        LLMProvider* provider = providers.addProvider(name, server.baseURL(), Type::openAICompatible);
        if (withKey)
            keys->save(provider->apiKeyRef(), QStringLiteral("sk-local"));
        return provider;
    }

    LLMModelSection& section() {
        // Built lazily so that setup can change providers or the config first; resetting section_
        // makes the next call build a fresh section over the same state.
        if (!section_)
            section_ = std::make_unique<LLMModelSection>(*state);
        return *section_;
    }
    template <typename T>
    T* part(const char* name) {
        // A missing part is reported but null is still returned, so the test fails at this name
        // and not with an unexplained crash elsewhere.
        auto* found = section().findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    ChoiceMenu* providerMenu() { return part<ChoiceMenu>("provider"); }
    QLineEdit* modelField() { return part<QLineEdit>("model"); }
    QPushButton* fetchButton() { return part<QPushButton>("fetchModels"); }
    QLabel* fetchError() { return part<QLabel>("fetchError"); }
    // Chips are found by object name, and their model is read from the "model" property rather
    // than from the button text.
    QList<QPushButton*> chips() { return section().findChildren<QPushButton*>(QStringLiteral("modelChip")); }
    QStringList chipModels() {
        QStringList models;
        for (const QPushButton* chip : chips())
            models << chip->property("model").toString();
        return models;
    }
    QPushButton* chip(const QString& model) {
        for (QPushButton* candidate : chips()) {
            if (candidate->property("model").toString() == model)
                return candidate;
        }
        ADD_FAILURE() << "no chip " << qPrintable(model);
        return nullptr;
    }

    json llmFile() const {
        const QByteArray bytes = readCharacterFile(QStringLiteral("llm.json"));
        // A missing or empty file counts as an empty object, so every key then reads as absent.
        return bytes.isEmpty() ? json::object() : json::parse(bytes.toStdString());
    }
    std::optional<std::string> fileField(const char* key) const {
        const json file = llmFile();
        // nullopt tells a key left out of the file apart from one stored as an empty string.
        return file.contains(key) ? std::optional(file[key].get<std::string>()) : std::nullopt;
    }

    bool settled() {
        // Returns false if the fetch has not ended within 5000 ms, which lets callers assert on
        // it.
        return waitUntil([this] { return !section().isFetchingModels(); }, 5000);
    }
    void typeModel(const QString& text) {
        // Selecting everything first makes the typed text replace the old text. For an empty text,
        // Backspace deletes the selection, leaving the field empty through a real edit.
        modelField()->setFocus();
        modelField()->selectAll();
        if (text.isEmpty())
            QTest::keyClick(modelField(), Qt::Key_Backspace);
        else
            QTest::keyClicks(modelField(), text);
    }

    // Shared because KeychainHelper holds the same store while the test runs.
    std::shared_ptr<MemorySecretStore> keys = std::make_shared<MemorySecretStore>();
    FakeModelServer server;
    std::unique_ptr<LLMModelSection> section_;
};

TEST_F(LLMModelSectionTest, ProviderMenuFollowsTheStoreAndItsChoiceIsWrittenAndRestartsOnce) {
    LLMProvider* seeded = providers.providers().first();
    // The first option is always the fixed default, followed by one option per provider in the
    // store, here the one the fixture seeds.
    EXPECT_EQ(optionTexts(providerMenu()), QStringList({QStringLiteral("Default (first available)"), "Anthropic"}));
    providers.deleteProvider(seeded);
    EXPECT_EQ(optionTexts(providerMenu()), QStringList{QStringLiteral("Default (first available)")});
    // After the seeded provider is deleted and added back, the menu is expected to stay on the
    // default value.
    seeded = providers.addProvider(QStringLiteral("Anthropic"), {}, Type::anthropic);
    EXPECT_EQ(providerMenu()->currentValue(), LLMModelSection::defaultProviderValue);

    LLMProvider* local = addLocal();
    EXPECT_EQ(optionTexts(providerMenu()),
              QStringList({QStringLiteral("Default (first available)"), "Anthropic", "Local"}));
    // Renaming a provider changes its option's text in place, at the same position.
    local->setName(QStringLiteral("Ollama"));
    EXPECT_EQ(providerMenu()->itemText(2), QStringLiteral("Ollama"));

    struct Case {
        const char* what;
        QString value;
        std::optional<std::string> stored;
    };
    // Choosing a provider writes its id string to providerID, and choosing the default removes the
    // key. Each choice restarts the agents exactly once, which the running count checks case by
    // case.
    const Case cases[] = {
        {"a provider", LLMProvider::idString(local->id()), LLMProvider::idString(local->id()).toStdString()},
        {"the default", LLMModelSection::defaultProviderValue, std::nullopt},
        {"the first provider by id", LLMProvider::idString(seeded->id()),
         LLMProvider::idString(seeded->id()).toStdString()},
    };
    int expectedRestarts = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        choose(providerMenu(), c.value);
        EXPECT_EQ(fileField("providerID"), c.stored);
        EXPECT_EQ(agentRestarts, ++expectedRestarts);
        EXPECT_EQ(providerMenu()->currentValue(), c.value);
    }

    // Deleting the chosen provider leaves no current option and does not touch the file. No
    // restart follows, because nothing was chosen.
    providers.deleteProvider(seeded);
    EXPECT_EQ(optionTexts(providerMenu()), QStringList({QStringLiteral("Default (first available)"), "Ollama"}));
    EXPECT_EQ(providerMenu()->currentIndex(), -1) << "the stored id names no provider now";
    EXPECT_EQ(fileField("providerID"), LLMProvider::idString(seeded->id()).toStdString()) << "nothing is rewritten";
    EXPECT_EQ(agentRestarts, expectedRestarts);
}

TEST_F(LLMModelSectionTest, TypedModelIsWrittenAtEveryKeystrokeAndRestartsOnceTypingRests) {
    QList<std::optional<std::string>> written;
    // The section is built before the connection below is made, so its own handling of each
    // keystroke is expected to have written the file by the time the lambda reads it.
    section();
    QObject::connect(modelField(), &QLineEdit::textEdited, &section(), [&] { written << fileField("modelID"); });

    typeModel(QStringLiteral("gpt"));
    EXPECT_EQ(written, (QList<std::optional<std::string>>{"g", "gp", "gpt"}));
    EXPECT_EQ(agentRestarts, 0) << "no restart while typing";
    // The restart comes only once typing has rested for editingPauseMs. Waiting that long again
    // proves it fires once and not on every keystroke.
    QTRY_COMPARE_WITH_TIMEOUT(agentRestarts, 1, 5000);
    QTest::qWait(LLMModelSection::editingPauseMs + 200);
    EXPECT_EQ(agentRestarts, 1);

    typeModel(QStringLiteral("x"));
    // Return ends the edit, so the pending restart happens at once instead of after the pause. A
    // second Return with nothing typed since then starts nothing.
    QTest::keyClick(modelField(), Qt::Key_Return);
    EXPECT_EQ(agentRestarts, 2) << "leaving the field ends the pause";
    QTest::qWait(LLMModelSection::editingPauseMs + 200);
    EXPECT_EQ(agentRestarts, 2);
    QTest::keyClick(modelField(), Qt::Key_Return);
    EXPECT_EQ(agentRestarts, 2) << "nothing typed since";
}

TEST_F(LLMModelSectionTest, ModelTextIsStoredAsTypedAndAnEmptyFieldLeavesTheKeyOut) {
    struct Case {
        QString typed;
        std::optional<std::string> stored;
    };
    // Text is stored exactly as typed, surrounding and whitespace-only spaces included; only an
    // empty field removes modelID from the file.
    const Case cases[] = {
        {QStringLiteral("claude-opus-4-6"), "claude-opus-4-6"},
        {QStringLiteral("  "), "  "},
        {QStringLiteral(" gpt-4o "), " gpt-4o "},
        {QString(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.typed));
        typeModel(c.typed);
        EXPECT_EQ(fileField("modelID"), c.stored);
        EXPECT_EQ(llmFile().contains("modelID"), c.stored.has_value());
    }
}

TEST_F(LLMModelSectionTest, AnEditorClosedWhileTypingRestsStillRestartsTheAgents) {
    // The full detail view is used so that closing the editor destroys the section while a restart
    // is still pending.
    auto editor = std::make_unique<CharacterDetailView>(character, &store, &providers, [this] { ++agentRestarts; });
    editor->show();
    auto* field = editor->findChild<QLineEdit*>(QStringLiteral("model"));
    ASSERT_NE(field, nullptr);
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("m"));
    EXPECT_EQ(agentRestarts, 0);
    // Closing the view delivers the pending restart at once. The model is already on disk, and the
    // later pause passes without a second restart.
    editor.reset();
    EXPECT_EQ(agentRestarts, 1);
    EXPECT_EQ(CharacterLLMConfig::load(character->directoryURL()).modelID, QStringLiteral("m"));
    QTest::qWait(LLMModelSection::editingPauseMs + 200);
    EXPECT_EQ(agentRestarts, 1);
}

TEST_F(LLMModelSectionTest, FetchedModelsBecomeChipsThatSelectTheModel) {
    LLMProvider* local = addLocal();
    choose(providerMenu(), LLMProvider::idString(local->id()));
    typeModel(QStringLiteral("beta"));
    const int restartsBefore = agentRestarts;
    EXPECT_FALSE(part<QWidget>("modelChips")->isVisibleTo(&section()));

    // The server lists the models as gamma, alpha, beta, and the chips are expected in sorted
    // order: alpha, beta, gamma.
    server.enqueue(FakeModelServer::json(200, R"({"data":[{"id":"gamma"},{"id":"alpha"},{"id":"beta"}]})"));
    fetchButton()->click();
    // While the fetch runs, the button is disabled and relabelled, so a second click cannot start
    // another fetch.
    EXPECT_TRUE(section().isFetchingModels());
    EXPECT_FALSE(fetchButton()->isEnabled());
    EXPECT_EQ(fetchButton()->text(), QStringLiteral("Fetching…"));
    ASSERT_TRUE(settled());
    // The provider's stored key reaches the server as a Bearer authorization header.
    EXPECT_EQ(server.requests().last().headers.value("authorization"), "Bearer sk-local");
    EXPECT_TRUE(fetchButton()->isEnabled());
    EXPECT_EQ(fetchButton()->text(), QStringLiteral("Fetch Models"));
    EXPECT_EQ(chipModels(), QStringList({QStringLiteral("alpha"), "beta", "gamma"}));
    EXPECT_TRUE(part<QWidget>("modelChips")->isVisibleTo(&section()));
    // The chip whose model equals the field text carries selected=true.
    EXPECT_TRUE(chip(QStringLiteral("beta"))->property("selected").toBool()) << "the typed model is marked";

    // Clicking a chip fills the field and writes modelID. It restarts once, right away, and drops
    // the pending typing restart, as the wait below confirms.
    QTest::mouseClick(chip(QStringLiteral("gamma")), Qt::LeftButton);
    EXPECT_EQ(modelField()->text(), QStringLiteral("gamma"));
    EXPECT_EQ(fileField("modelID"), "gamma");
    EXPECT_EQ(agentRestarts, restartsBefore + 1) << "a chip restarts at once and ends the typing pause";
    EXPECT_TRUE(chip(QStringLiteral("gamma"))->property("selected").toBool());
    EXPECT_FALSE(chip(QStringLiteral("beta"))->property("selected").toBool());
    QTest::qWait(LLMModelSection::editingPauseMs + 200);
    EXPECT_EQ(agentRestarts, restartsBefore + 1);

    // Switching to another provider clears the chips and hides the strip, since they belonged to
    // the previous provider.
    choose(providerMenu(), LLMModelSection::defaultProviderValue);
    EXPECT_TRUE(chips().isEmpty()) << "another provider empties the strip";
    EXPECT_FALSE(part<QWidget>("modelChips")->isVisibleTo(&section()));
}

TEST_F(LLMModelSectionTest, AFailedFetchShowsItsErrorOnOneLineAndReenablesTheButton) {
    // The keyless provider makes the fetch fail before any request is sent.
    LLMProvider* keyless = addLocal(QStringLiteral("Keyless"), false);
    LLMProvider* local = addLocal();
    struct Case {
        const char* what;
        LLMProvider* provider;
        std::optional<FakeModelServer::Reply> reply;
        QString error;
    };
    // A dropped connection carries no fixed message, so that case only checks that some error text
    // shows.
    const Case cases[] = {
        {"no key", keyless, std::nullopt, QStringLiteral("No API key set for this provider.")},
        {"error status", local, FakeModelServer::json(500, "{}"), QStringLiteral("HTTP 500 error fetching models.")},
        {"unreadable list", local, FakeModelServer::json(200, R"({"models":[]})"),
         QStringLiteral("Could not parse model list.")},
        {"dropped connection", local, FakeModelServer::dropped(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        choose(providerMenu(), LLMProvider::idString(c.provider->id()));
        // For cases that reach the server, a successful fetch first fills the strip with "kept",
        // so the failure can be seen emptying it. The no-key case queues nothing because it sends
        // no request.
        if (c.reply) {
            server.enqueue(FakeModelServer::json(200, R"({"data":[{"id":"kept"}]})"));
            fetchButton()->click();
            ASSERT_TRUE(settled());
            ASSERT_EQ(chipModels(), QStringList{QStringLiteral("kept")});
            server.enqueue(*c.reply);
        }
        fetchButton()->click();
        ASSERT_TRUE(settled());
        EXPECT_TRUE(chips().isEmpty()) << "a failure empties the strip";
        EXPECT_TRUE(fetchButton()->isEnabled());
        EXPECT_TRUE(fetchError()->isVisibleTo(&section()));
        // Plain text without wrapping keeps any server message on one line and stops it being read
        // as markup.
        EXPECT_EQ(fetchError()->textFormat(), Qt::PlainText);
        EXPECT_FALSE(fetchError()->wordWrap());
        if (c.error.isEmpty())
            EXPECT_FALSE(fetchError()->text().isEmpty());
        else
            EXPECT_EQ(fetchError()->text(), c.error);
    }
    server.enqueue(FakeModelServer::json(200, R"({"data":[{"id":"again"}]})"));
    fetchButton()->click();
    // The error hides as soon as a new fetch starts, before that fetch has settled.
    EXPECT_FALSE(fetchError()->isVisibleTo(&section())) << "a new fetch clears the error";
    ASSERT_TRUE(settled());
    EXPECT_EQ(chipModels(), QStringList{QStringLiteral("again")});
}

// The keyring answers slowly, so the fetch is still under way when the
// provider changes.
TEST_F(LLMModelSectionTest, AFetchWhoseProviderChangedMeanwhileIsDropped) {
    // The seeded provider also gets the fake server and a key, so it can fetch when the default
    // option resolves to it.
    LLMProvider* seeded = providers.providers().first();
    seeded->setApiBaseURL(server.baseURL());
    keys->save(seeded->apiKeyRef(), QStringLiteral("sk-seeded"));
    LLMProvider* local = addLocal();
    struct Case {
        const char* what;
        QString chosen;
        std::function<void()> change;
        // Deleting a provider also removes its key, which may beat the fetch
        // to the keyring.
        bool mustReachServer;
    };
    const Case cases[] = {
        {"another provider chosen", LLMProvider::idString(local->id()),
         [&] { choose(providerMenu(), LLMModelSection::defaultProviderValue); }, true},
        {"the default's first provider deleted", LLMModelSection::defaultProviderValue,
         [&] { providers.deleteProvider(seeded); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        choose(providerMenu(), c.chosen);
        // The 300 ms keyring delay keeps the fetch in its key lookup while change() runs.
        keys->setDelay(std::chrono::milliseconds(300));
        // Counts earlier requests so that the wait below looks only for this fetch's request.
        const int asked = int(server.requests().size());
        server.enqueue(FakeModelServer::json(200, R"({"data":[{"id":"stale"}]})"));
        fetchButton()->click();
        ASSERT_TRUE(section().isFetchingModels());
        c.change();
        // Changing the provider ends the fetch at once, without waiting for the stale request to
        // finish.
        EXPECT_FALSE(section().isFetchingModels()) << "the button is free for the new provider at once";
        EXPECT_TRUE(fetchButton()->isEnabled());
        // In the delete case the key may already be gone, so no request has to arrive; only the
        // first case requires one.
        const bool reached = server.waitForRequests(asked + 1, 1000);
        if (c.mustReachServer) {
            EXPECT_TRUE(reached);
        }
        // Gives a late reply time to come back; neither chips nor an error may appear from it.
        QTest::qWait(200);
        EXPECT_TRUE(chips().isEmpty()) << "the old provider's models never show";
        EXPECT_FALSE(fetchError()->isVisibleTo(&section()));
        // Reset so that the next case, and the section's own teardown, see the keyring answer at
        // once.
        keys->setDelay(std::chrono::milliseconds(0));
    }
}

TEST_F(LLMModelSectionTest, FetchDoesNothingWithoutAProviderToAsk) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        int shownOption;
    };
    // With no providers left, the menu shows only the default, at index 0. With a stored id that
    // no provider has, it shows no option at all (-1). In both cases a click must start nothing
    // and send no request.
    const Case cases[] = {
        {"no providers", [&] { providers.deleteProvider(providers.providers().first()); }, 0},
        {"a stored id that no provider has",
         [&] {
             addLocal();
             // Set on the shared state before the section is rebuilt, so the new section reads
             // this id.
             state->llmConfig().providerID = QUuid::createUuid();
         },
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        // Rebuilt so that the menu and the fetch button reflect the arrangement just made.
        section_.reset();
        EXPECT_EQ(providerMenu()->currentIndex(), c.shownOption);
        fetchButton()->click();
        EXPECT_FALSE(section().isFetchingModels());
        EXPECT_TRUE(fetchButton()->isEnabled());
        QTest::qWait(100);
        EXPECT_TRUE(server.requests().isEmpty());
        EXPECT_TRUE(chips().isEmpty());
        EXPECT_FALSE(fetchError()->isVisibleTo(&section()));
    }
}

TEST_F(LLMModelSectionTest, AnEditorClosedDuringAFetchIgnoresItsEnd) {
    addLocal();
    choose(providerMenu(), LLMProvider::idString(providers.providers().last()->id()));
    server.enqueue(FakeModelServer::json(200, R"({"data":[{"id":"late"}]})"));
    fetchButton()->click();
    // The section is destroyed while its request is still under way. The request still reaches the
    // server, and the 200 ms wait lets the reply come back with no section left to receive it.
    section_.reset();
    ASSERT_TRUE(server.waitForRequests(1));
    QTest::qWait(200);
}

// A long list at the editor's width: every chip is whole, so each can be
// seen and clicked, the selected one last.
TEST_F(LLMModelSectionTest, EveryFetchedModelStaysInSight) {
    const QStringList& models = FakeModelServer::manyModels;
    addLocal();
    choose(providerMenu(), LLMProvider::idString(providers.providers().last()->id()));
    // Typing the last model makes its chip the selected one, which the rendered image shows.
    typeModel(models.last());
    server.enqueue(FakeModelServer::models(models));
    fetchButton()->click();
    ASSERT_TRUE(settled());
    ASSERT_EQ(chips().size(), models.size());

    constexpr int editorWidth = 720;
    // heightForWidth gives the height the wrapped chip strip needs at this width, so every row of
    // chips fits.
    section().resize(editorWidth, section().heightForWidth(editorWidth));
    section().show();
    QCoreApplication::processEvents();
    renderEditorPart(&section(), QStringLiteral("llm_model_section_many_models"));
    for (QPushButton* shown : chips()) {
        SCOPED_TRACE(shown->property("model").toString().toStdString());
        // A visible region equal to the whole rectangle means no part of the chip is clipped, and
        // a width no smaller than the size hint means no chip is squeezed.
        EXPECT_EQ(shown->visibleRegion(), QRegion(shown->rect()));
        EXPECT_GE(shown->width(), shown->sizeHint().width());
    }
    // Clicking the first chip, far from the selected last one, shows that it is reachable and
    // still writes the model.
    QTest::mouseClick(chip(models.first()), Qt::LeftButton);
    EXPECT_EQ(fileField("modelID"), models.first().toStdString());
}

TEST_F(LLMModelSectionTest, Screenshot) {
    addLocal();
    choose(providerMenu(), LLMProvider::idString(providers.providers().last()->id()));
    typeModel(QStringLiteral("llama3.1:8b"));
    server.enqueue(FakeModelServer::json(
        200, R"({"data":[{"id":"llama3.1:8b"},{"id":"mistral-nemo"},{"id":"qwen2.5-coder:14b"},{"id":"phi4"}]})"));
    fetchButton()->click();
    ASSERT_TRUE(settled());
    renderEditorPart(&section(), QStringLiteral("llm_model_section"));

    // The keyring delay keeps the fetch running long enough to render its fetching state; the 500
    // reply then produces the error state rendered next.
    keys->setDelay(std::chrono::milliseconds(300));
    server.enqueue(FakeModelServer::json(500, "{}"));
    fetchButton()->click();
    renderEditorPart(&section(), QStringLiteral("llm_model_section_fetching"));
    ASSERT_TRUE(settled());
    renderEditorPart(&section(), QStringLiteral("llm_model_section_error"));

    // Also renders the section as it sits inside the full detail view.
    CharacterDetailView editor(character, &store, &providers, [] {});
    renderEditorPart(&editor, QStringLiteral("llm_model_section_in_editor"));
}

}  // namespace
