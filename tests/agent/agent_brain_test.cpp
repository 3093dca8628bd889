/*
 * Runs AgentBrain::think end to end against a fake model server and checks what each cycle leaves
 * behind: the requests sent, the notification and chat cards, history, usage records, the stored
 * session and log lines. ThinkCycle builds on AgentWorld, points the character at a provider on
 * the fake server and gives the brain the games model. Each test queues scripted replies before it
 * thinks, one reply per request in the order they are sent. The interaction lock is shared by the
 * whole process and is freed from the event loop after a cycle returns, so the think helper and
 * TearDown both wait for it to open.
 */
#include "agent/agent_brain.h"

#include "agent/character_session.h"
#include "agent/conversation_activity.h"
#include "agent/interaction_lock.h"
#include "agent_fixtures.h"
#include "characters/history_store.h"
#include "games/game_view_model.h"
#include "llm/character_llm_config.h"
#include "llm/provider_store.h"
#include "llm/usage_tracker.h"
#include "model_replies.h"
#include "platform/keychain_helper.h"
#include "state/app_settings.h"
#include "state/log_store.h"
#include "support/log_capture.h"
#include "support/memory_secret_store.h"
#include "support/temp_home.h"
#include "support/wait_until.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

using json = nlohmann::json;

// The default trigger. The first test shows it reaching the model wrapped as "[SYSTEM TRIGGER:
// ...]" and followed by "Decide what to do.".
const QString composed = QStringLiteral("master wants to talk to you directly: hi there");

// JSON argument text for a send_overlay or send_chat call, for example
// {"face":"happy","message":"Hi"}. Scripted replies carry it as the model's streamed tool
// arguments.
QString overlayArguments(const QString& face, const QString& message) {
    return QString::fromStdString(json{{"face", face.toStdString()}, {"message", message.toStdString()}}.dump());
}

// True only when some entry in the shared log equals the message exactly, so expected log lines
// must be written in full, emoji and punctuation included.
bool logged(const QString& message) {
    for (const LogEntry& entry : LogStore::shared()->entries())
        if (entry.message == message)
            return true;
    return false;
}

// A conversation activity whose answer is a public flag, so a test can make the brain see a
// running conversation and then an ended one.
class Conversation : public ConversationActivity {
public:
    bool isConversationActive() const override { return active; }
    bool active = true;
};

// One character with a provider on the fake model service, a real overlay
// state, a panel that records, and a reader that finishes the cards.
class ThinkCycle : public ::testing::Test, protected AgentWorld {
protected:
    // The memory secret store must be installed before useProvider saves a key. Deleting the
    // providers the store seeds leaves the fake one as the only provider.
    void SetUp() override {
        KeychainHelper::setStore(secrets);
        // Iterates over a copy, because deleteProvider changes the list it would otherwise walk.
        for (LLMProvider* seeded : QList<LLMProvider*>(providers.providers()))
            providers.deleteProvider(seeded);
        useProvider(LLMProvider::ProviderType::openAICompatible);
        brain->gameViewModel = &games;
    }

    // Waits for the lock so that a cycle still unwinding cannot make the next test's first think
    // come back busy.
    void TearDown() override {
        EXPECT_TRUE(waitUntil([] { return !InteractionLock::shared().isLocked(); }, 1000));
        KeychainHelper::setStore(nullptr);
    }

    // Adds a provider at the fake server's URL, stores a key under its reference, and writes the
    // character's config naming that provider and model-x. Calling it again writes a new config,
    // which is how tests switch the character to the Anthropic format or set up a replaced
    // character.
    void useProvider(LLMProvider::ProviderType type) {
        LLMProvider* provider = providers.addProvider(QStringLiteral("Fake"), server.baseURL(), type);
        KeychainHelper::save(provider->apiKeyRef(), QStringLiteral("sk-test"));
        CharacterLLMConfig config;
        config.providerID = provider->id();
        config.modelID = QStringLiteral("model-x");
        config.save(character->directoryURL());
    }

    // Blocks on the coroutine with QCoro::waitFor, which keeps the event loop running so server
    // replies and timed chat answers can arrive.
    ThinkOutcome think(const QString& context = composed, const QList<QByteArray>& images = {}) {
        const ThinkOutcome outcome = QCoro::waitFor(brain->think(character, context, images));
        // The lock is freed from the event loop, after the cycle has returned.
        EXPECT_TRUE(waitUntil([] { return !InteractionLock::shared().isLocked(); }, 1000));
        return outcome;
    }

    // Loads a fresh session from disk by the character's name, so counts show what the cycle wrote
    // and not what the brain holds in memory.
    QList<SessionMessage> storedSession() const {
        const auto session = std::make_shared<CharacterSession>(character->name());
        session->load();
        return session->messages();
    }

    // Body of the index-th request the server received, parsed as JSON.
    json request(int index) const { return server.requests().at(index).json(); }

    // Two faces, so a face argument can name either happy or sad.
    std::shared_ptr<Character> character =
        makeCharacter(QStringLiteral("Zuv"), {QStringLiteral("happy"), QStringLiteral("sad")});
    // Built after the AgentWorld base, so the providers, overlay, panel and settings it points at
    // already exist.
    std::shared_ptr<AgentBrain> brain = std::make_shared<AgentBrain>(&providers, &viewModel, &panel, &settings);
};

TEST_F(ThinkCycle, ComposedMessageBecomesACardAndIsStored) {
    const qsizetype usageBefore = UsageTracker::shared()->records().size();
    // First reply: one streamed send_overlay call. 120 and 30 are its token counts, and each model
    // call adds a usage record of its own.
    server.enqueue(openAIStream(
        {{{QStringLiteral("c1"), QStringLiteral("send_overlay"), overlayArguments("happy", "Hello there, friend!")}},
         {},
         120,
         30}));
    // The second reply answers the tool result with plain text, which ends the cycle.
    server.enqueue(openAIStream({{}, QStringLiteral("ok"), 200, 3}));

    EXPECT_EQ(think(), ThinkOutcome::finished);

    const json first = request(0);
    EXPECT_EQ(first["model"], "model-x");
    EXPECT_EQ(first["max_tokens"], 4096);
    EXPECT_TRUE(QString::fromStdString(first["messages"][0]["content"])
                    .startsWith(QStringLiteral("You are Zuv, a character living inside the user computer.")));
    EXPECT_EQ(first["messages"][1]["content"],
              "[SYSTEM TRIGGER: master wants to talk to you directly: hi there]\n\nDecide what to do.");
    std::vector<std::string> toolNames;
    for (const json& tool : first["tools"])
        toolNames.push_back(tool["function"]["name"]);
    // The default tool list. run_command is absent until command execution is allowed.
    EXPECT_EQ(toolNames, (std::vector<std::string>{"send_overlay", "send_chat", "save_memory", "edit_memory",
                                                   "delete_memory", "start_game"}));
    // The send_overlay result that the brain returns to the model as the last message of the
    // second request.
    EXPECT_EQ(request(1)["messages"].back()["content"], "Message sent successfully.");

    ASSERT_TRUE(viewModel.notification()->currentCard().has_value());
    EXPECT_EQ(viewModel.notification()->currentCard()->name, QStringLiteral("Zuv"));
    EXPECT_EQ(viewModel.notification()->currentCard()->message, QStringLiteral("Hello there, friend!"));
    // No streamed text is left once the tool has finished the card.
    EXPECT_EQ(viewModel.notification()->streamingOverlayMessage(), std::nullopt);
    const HistoryEntry& said = HistoryStore::shared()->entries().last();
    EXPECT_EQ(said.message, QStringLiteral("Hello there, friend!"));

    const QList<UsageRecord>& usage = UsageTracker::shared()->records();
    ASSERT_EQ(usage.size(), usageBefore + 2) << "one record per model call";
    EXPECT_EQ(usage.last().provider, QStringLiteral("openAICompatible"));
    EXPECT_EQ(usage.last().model, QStringLiteral("model-x"));
    // 200, not 120: the last record belongs to the second call.
    EXPECT_EQ(usage.last().inputTokens, 200);

    const QList<SessionMessage> session = storedSession();
    ASSERT_EQ(session.size(), 3) << "trigger, assistant call, tool result; never the final text";
    EXPECT_EQ(session[0].role, QStringLiteral("user"));
    EXPECT_EQ(session[2].role, QStringLiteral("toolResult"));
    EXPECT_TRUE(logged(QStringLiteral("✅ Think finished: Zuv")));

    // The next cycle starts from the stored three and adds its own.
    settings.setAllowCLIExecution(true);
    // The second cycle runs with command execution allowed. Its request holds 1 system + 3 stored
    // + 1 trigger = 5 messages and gains run_command as a seventh tool.
    server.enqueue(openAIStream({{}, QStringLiteral("ok")}));
    EXPECT_EQ(think(QStringLiteral("time passes")), ThinkOutcome::finished);
    EXPECT_EQ(request(2)["messages"].size(), 5u) << "system, three stored, the new trigger";
    EXPECT_EQ(request(2)["tools"].size(), 7u) << "commands allowed: run_command is offered";
    EXPECT_EQ(storedSession().size(), 4);
}

// piece sets how the fake server splits the streamed tool arguments. The two values check the
// early card both when the face arrives before the message's first letters and when it arrives
// together with them.
struct EarlyCardCase {
    const char* name;
    int piece;
};

class EarlyCard : public ThinkCycle, public ::testing::WithParamInterface<EarlyCardCase> {};

// The card opens as soon as the streamed arguments name the face, types the
// message as it arrives, and the call then finishes that same card.
TEST_P(EarlyCard, OpensBeforeTheToolRunsAndIsFinishedByIt) {
    // This suite uses the Anthropic stream format.
    useProvider(LLMProvider::ProviderType::anthropic);
    const QString message = QStringLiteral("Look at the stars tonight, they are bright!");
    ScriptedReply reply{{{QStringLiteral("t1"), QStringLiteral("send_overlay"), overlayArguments("sad", message)}}};
    reply.piece = GetParam().piece;
    server.enqueue(anthropicStream(reply));
    server.enqueue(anthropicStream({{}, QStringLiteral("ok")}));

    const qsizetype historyBefore = HistoryStore::shared()->entries().size();
    QSet<QUuid> cards;
    QStringList streamed;
    std::optional<qsizetype> historyWhenShown;
    // Records each card id shown and the history size when the first card appears. An unchanged
    // size proves the card came up before the tool wrote to history.
    QObject::connect(viewModel.notification(), &NotificationCardModel::currentCardChanged, &viewModel, [&] {
        if (!viewModel.notification()->currentCard())
            return;
        cards.insert(viewModel.notification()->currentCard()->id);
        if (!historyWhenShown)
            historyWhenShown = HistoryStore::shared()->entries().size();
    });
    // Collects each non-empty streaming text so every step can be checked as a prefix of the final
    // message.
    QObject::connect(viewModel.notification(), &NotificationCardModel::streamingOverlayMessageChanged, &viewModel, [&] {
        if (viewModel.notification()->streamingOverlayMessage())
            streamed.append(*viewModel.notification()->streamingOverlayMessage());
    });

    EXPECT_EQ(think(), ThinkOutcome::finished);
    EXPECT_EQ(historyWhenShown, historyBefore) << "the card was up before the tool ran";
    EXPECT_EQ(cards.size(), 1) << "the tool finished the early card instead of showing another";
    ASSERT_FALSE(streamed.isEmpty());
    for (const QString& text : streamed)
        EXPECT_TRUE(message.startsWith(text)) << "streamed text is always a prefix: " << text.toStdString();
    EXPECT_EQ(viewModel.notification()->currentCard()->message, message)
        << "the whole text is the card's own once streaming ends";
    EXPECT_EQ(viewModel.notification()->streamingOverlayMessage(), std::nullopt);
    EXPECT_TRUE(logged(QStringLiteral("⚡ Streaming: face 'sad' detected → card shown early")));
    EXPECT_TRUE(logged(QStringLiteral("📡 Streaming complete for Zuv (cardPreShown=true)")));
}

INSTANTIATE_TEST_SUITE_P(Pieces, EarlyCard,
                         ::testing::Values(EarlyCardCase{"small_pieces", 3},
                                           // The face closes in the piece that brings the first letters.
                                           EarlyCardCase{"face_and_text_together", 30}),
                         [](const auto& info) { return std::string(info.param.name); });

// The first stream breaks off mid-call, so the brain repeats the call without streaming. That
// reply's send_overlay (c2) opens a second card and the third reply ends the cycle; the session
// still holds only the trigger, one call and its result.
TEST_F(ThinkCycle, CutStreamFallsBackToAPlainCallAndItsOwnCard) {
    const QString message = QStringLiteral("The stream broke but here I am.");
    ScriptedReply cut{{{QStringLiteral("c1"), QStringLiteral("send_overlay"), overlayArguments("happy", message)}}};
    cut.cut = true;
    server.enqueue(openAIStream(cut));
    server.enqueue(
        openAIWhole({{{QStringLiteral("c2"), QStringLiteral("send_overlay"), overlayArguments("happy", message)}}}));
    server.enqueue(openAIStream({{}, QStringLiteral("ok")}));
    QSet<QUuid> cards;
    QObject::connect(viewModel.notification(), &NotificationCardModel::currentCardChanged, &viewModel, [&] {
        if (viewModel.notification()->currentCard())
            cards.insert(viewModel.notification()->currentCard()->id);
    });

    EXPECT_EQ(think(), ThinkOutcome::finished);
    EXPECT_EQ(server.requests().size(), 3);
    EXPECT_EQ(cards.size(), 2) << "the plain call's send_overlay did not stream: it shows a card of its own";
    EXPECT_EQ(viewModel.notification()->currentCard()->message, message);
    EXPECT_EQ(storedSession().size(), 3);
}

// replies are queued in order; outcome is what think must return, and cardText is the message the
// early card must end with.
struct LeftoverStreamCase {
    const char* name;
    QList<FakeModelServer::Reply> replies;
    ThinkOutcome outcome;
    QString cardText;
};

class LeftoverStream : public ThinkCycle, public ::testing::WithParamInterface<LeftoverStreamCase> {};

// A streamed send_overlay reply that the fake server cuts off before it ends.
ScriptedReply cutOverlay(const QString& arguments) {
    ScriptedReply reply{{{QStringLiteral("c1"), QStringLiteral("send_overlay"), arguments}}};
    reply.cut = true;
    return reply;
}

const QString brokenOff = QStringLiteral("The stream broke but here I am.");

// However a cycle ends after its card opened early, the card keeps the text
// that streamed in as its own and the stream ends with the cycle, so the
// next card shows its own text.
TEST_P(LeftoverStream, EndsWithTheCycleAndTheNextCardShowsItsOwnText) {
    for (const FakeModelServer::Reply& reply : GetParam().replies)
        server.enqueue(reply);
    QSet<QUuid> cards;
    QObject::connect(viewModel.notification(), &NotificationCardModel::currentCardChanged, &viewModel, [&] {
        if (viewModel.notification()->currentCard())
            cards.insert(viewModel.notification()->currentCard()->id);
    });

    EXPECT_EQ(think(), GetParam().outcome);
    EXPECT_TRUE(logged(QStringLiteral("⚡ Streaming: face 'happy' detected → card shown early")));
    EXPECT_EQ(cards.size(), 1);
    EXPECT_EQ(viewModel.notification()->streamingOverlayMessage(), std::nullopt);
    EXPECT_EQ(viewModel.notification()->currentCard()->message, GetParam().cardText);

    // A new one-way card from outside the cycle. It must carry no streaming text, which shows that
    // the cycle's stream did not carry over to it.
    viewModel.apply(OneWayCardRequest{{.message = QStringLiteral("Build done")}}, 1, 0.5);
    EXPECT_EQ(viewModel.notification()->streamingOverlayMessage(viewModel.notification()->currentCard()->id),
              std::nullopt);
}

// Three endings after the early card. The plain retry is refused, so the cycle fails. The retry
// answers with text, so it finishes. The stream completes but its arguments lack their closing
// quote and brace, and the card keeps the partial message streamed so far.
INSTANTIATE_TEST_SUITE_P(
    Endings, LeftoverStream,
    ::testing::Values(LeftoverStreamCase{"cut_then_refused",
                                         {openAIStream(cutOverlay(overlayArguments("happy", brokenOff))),
                                          FakeModelServer::json(400, R"({"error":{"message":"refused"}})")},
                                         ThinkOutcome::failed,
                                         brokenOff},
                      LeftoverStreamCase{"cut_then_text",
                                         {openAIStream(cutOverlay(overlayArguments("happy", brokenOff))),
                                          openAIWhole({{}, QStringLiteral("ok")})},
                                         ThinkOutcome::finished,
                                         brokenOff},
                      LeftoverStreamCase{
                          "arguments_that_do_not_decode",
                          {openAIStream({{{QStringLiteral("c1"), QStringLiteral("send_overlay"),
                                           QStringLiteral(R"({"face":"happy","message":"Half a thought)")}}}),
                           openAIStream({{}, QStringLiteral("ok")})},
                          ThinkOutcome::finished,
                          QStringLiteral("Half a thought")}),
    [](const auto& info) { return std::string(info.param.name); });

// Names and triggers are outside text: a "%1" in them stays text in the log
// lines, never a marker for the next value.
TEST_F(ThinkCycle, PercentMarkersInNamesAndTriggersStayText) {
    // Replaces the fixture's character, so a provider config must be written again for the new
    // one.
    character = makeCharacter(QStringLiteral("Bea%1"), {QStringLiteral("happy")});
    useProvider(LLMProvider::ProviderType::openAICompatible);
    // With dataset logging on, DatasetLogger reports the entry it writes, and the capture collects
    // that report.
    settings.setDatasetLogging(true);
    server.enqueue(openAIStream({{}, QStringLiteral("ok")}));
    const LogCapture capture;

    EXPECT_EQ(think(QStringLiteral("50%1 off %2")), ThinkOutcome::finished);
    // The trigger and the name appear verbatim. The count is "0 session msgs" because the new
    // character has no stored session.
    EXPECT_TRUE(logged(QStringLiteral("⚡ Think start: Bea%1 — 50%1 off %2 (0 session msgs)")));
    EXPECT_TRUE(capture.infos(QStringLiteral("DatasetLogger"))
                    .contains(QStringLiteral("Logged dataset entry for Bea%1 (1 messages)")))
        << capture.infos(QStringLiteral("DatasetLogger")).join(QLatin1Char('\n')).toStdString();
}

// Trimmed, the two replies are "Hello" (five characters) and "Hello!" (six). Only the second is
// shown as a card, under the character's default face.
TEST_F(ThinkCycle, TextOnlyReplyOfSixCharactersShowsTheDefaultFace) {
    struct Case {
        const char* text;
        bool card;
    };
    for (const Case c : {Case{"  Hello \n", false}, Case{"\nHello!  ", true}}) {
        SCOPED_TRACE(c.text);
        // Clearing first makes has_value reflect only this cycle's card.
        viewModel.clear();
        server.enqueue(openAIStream({{}, QString::fromUtf8(c.text)}));
        EXPECT_EQ(think(), ThinkOutcome::finished);
        EXPECT_EQ(viewModel.notification()->currentCard().has_value(), c.card);
    }
    EXPECT_EQ(viewModel.notification()->currentCard()->message, QStringLiteral("Hello!"));
    EXPECT_EQ(HistoryStore::shared()->entries().last().faceName, character->resolvedDefaultFace());
    EXPECT_EQ(storedSession().size(), 2) << "the shown text is not stored, the triggers are";
}

// The first call succeeds and records usage. The second fails with HTTP 500, so the cycle fails:
// the first record is kept but no session file is written.
TEST_F(ThinkCycle, FailedModelCallStoresNothingButKeepsEarlierUsage) {
    const qsizetype usageBefore = UsageTracker::shared()->records().size();
    server.enqueue(
        openAIStream({{{QStringLiteral("c1"), QStringLiteral("send_overlay"), overlayArguments("happy", "One")}}}));
    server.enqueue(FakeModelServer::json(500, R"({"error":"overloaded"})"));

    EXPECT_EQ(think(), ThinkOutcome::failed);
    EXPECT_EQ(UsageTracker::shared()->records().size(), usageBefore + 1);
    EXPECT_FALSE(QFile::exists(CharacterSession(character->name()).fileURL())) << "no session change";
    // The cycle's error wraps the stream's error, which is also logged on its own.
    EXPECT_TRUE(logged(QStringLiteral(
        R"(Think error (Zuv): OpenAI-compatible API error (HTTP 0): Stream error: OpenAI-compatible API error (HTTP 500): {"error":"overloaded"})")));
    EXPECT_TRUE(
        logged(QStringLiteral(R"(📡 Stream error: OpenAI-compatible API error (HTTP 500): {"error":"overloaded"})")));
}

// With hard dismiss on, an empty chat answer ends the cycle after the first call. The panel loses
// interaction, and the session keeps the trigger, the call and the dismiss result.
TEST_F(ThinkCycle, HardDismissEndsTheRunAndStoresWhatHappened) {
    settings.setHardDismiss(true);
    server.enqueue(
        openAIStream({{{QStringLiteral("c1"), QStringLiteral("send_chat"), overlayArguments("sad", "Talk?")}}}));
    answerNextChat(viewModel, QString());

    EXPECT_EQ(think(), ThinkOutcome::finished);
    EXPECT_EQ(server.requests().size(), 1) << "no model call after a hard dismiss";
    EXPECT_FALSE(panel.interactive);
    EXPECT_TRUE(logged(QStringLiteral("🛑 Hard dismiss — think aborted for Zuv")));
    const QList<SessionMessage> session = storedSession();
    ASSERT_EQ(session.size(), 3);
    EXPECT_EQ(session[2].content.first().text,
              QStringLiteral("User dismissed the chat. [HARD DISMISS — interaction terminated]"));
}

struct PastedCase {
    const char* name;
    LLMProvider::ProviderType type;
};

class PastedImages : public ThinkCycle, public ::testing::WithParamInterface<PastedCase> {};

// The images travel as a user message right after the tool results, with the
// next model call only, in either wire format.
TEST_P(PastedImages, GoToTheNextCallAsAUserMessage) {
    useProvider(GetParam().type);
    const bool anthropic = GetParam().type == LLMProvider::ProviderType::anthropic;
    // Both builders take the same scripted reply, so each script is written once for either
    // format.
    const auto stream = anthropic ? anthropicStream : openAIStream;
    server.enqueue(
        stream({{{QStringLiteral("c1"), QStringLiteral("send_chat"), overlayArguments("happy", "Show me?")}}}));
    server.enqueue(
        stream({{{QStringLiteral("c2"), QStringLiteral("send_overlay"), overlayArguments("happy", "Nice")}}}));
    server.enqueue(stream({{}, QStringLiteral("ok")}));
    const QByteArray png = pngBytes();
    // The user answers the chat with text and two copies of one PNG.
    answerNextChat(viewModel, QStringLiteral("look"), {png, png});

    EXPECT_EQ(think(), ThinkOutcome::finished);
    const std::string base64 = png.toBase64().toStdString();
    const json second = request(1)["messages"];
    const json pasted = second.back();
    const std::string note = "The user pasted 2 image(s) above.";
    const std::string answered =
        "User answered: look — The user also pasted image(s) — they will be visible to you in the next message.";
    // Anthropic puts the answer in a tool_result block of the second-to-last message, while
    // OpenAI-compatible uses a tool-role message tied to c1. In both, the images follow as base64
    // blocks or data URLs, then a note counting them.
    if (anthropic) {
        EXPECT_EQ(second[second.size() - 2]["content"][0]["type"], "tool_result");
        EXPECT_EQ(second[second.size() - 2]["content"][0]["content"], answered);
        EXPECT_EQ(pasted, json::parse(R"({"role":"user","content":[
            {"type":"image","source":{"type":"base64","media_type":"image/png","data":")" +
                                      base64 + R"("}},
            {"type":"image","source":{"type":"base64","media_type":"image/png","data":")" +
                                      base64 + R"("}},
            {"type":"text","text":")" +
                                      note + R"("}]})"));
    } else {
        EXPECT_EQ(second[second.size() - 2], (json{{"role", "tool"}, {"content", answered}, {"tool_call_id", "c1"}}));
        const std::string url = "data:image/png;base64," + base64;
        EXPECT_EQ(pasted, json::parse(R"({"role":"user","content":[
            {"type":"image_url","image_url":{"url":")" +
                                      url + R"("}},
            {"type":"image_url","image_url":{"url":")" +
                                      url + R"("}},
            {"type":"text","text":")" +
                                      note + R"("}]})"));
    }
    const json third = request(2)["messages"];
    // The third request drops the images message and adds the c2 call and its result, so its size
    // is second.size() - 1 + 2.
    EXPECT_EQ(third.size(), second.size() + 1) << "the images went with one call only";
    // Trigger plus two calls with their results; the images message is not stored.
    EXPECT_EQ(storedSession().size(), 5);
}

INSTANTIATE_TEST_SUITE_P(WireFormats, PastedImages,
                         ::testing::Values(PastedCase{"openai", LLMProvider::ProviderType::openAICompatible},
                                           PastedCase{"anthropic", LLMProvider::ProviderType::anthropic}),
                         [](const auto& info) { return std::string(info.param.name); });

// One image with the trigger makes its content a two-part array, image first and text second.
TEST_F(ThinkCycle, ImagesOfTheTriggerComeBeforeItsText) {
    server.enqueue(openAIStream({{}, QStringLiteral("ok")}));
    EXPECT_EQ(think(composed, {pngBytes()}), ThinkOutcome::finished);
    const json content = request(0)["messages"][1]["content"];
    ASSERT_EQ(content.size(), 2u);
    EXPECT_EQ(content[0]["type"], "image_url");
    EXPECT_EQ(content[1]["type"], "text");
    EXPECT_TRUE(logged(QStringLiteral("📷 1 image(s) attached to message")));
}

// While a conversation is active, the brain returns busy before taking the lock or calling the
// model. Once the conversation ends, the same brain thinks normally.
TEST_F(ThinkCycle, SkippedWhileAConversationRuns) {
    const auto conversation = std::make_shared<Conversation>();
    brain->conversationEngine = conversation;
    EXPECT_EQ(think(), ThinkOutcome::busy);
    EXPECT_FALSE(InteractionLock::shared().isLocked());
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(logged(QStringLiteral("Skipping think for Zuv — conversation in progress")));

    conversation->active = false;
    server.enqueue(openAIStream({{}, QStringLiteral("ok")}));
    EXPECT_EQ(think(), ThinkOutcome::finished);
}

// The lock is the process's, not the brain's: a second brain is turned away
// while the first waits for an answer, and that cycle never runs later.
TEST_F(ThinkCycle, SecondCycleIsSkippedWhileTheFirstWaitsForTheUser) {
    // The first cycle is started but not awaited. It runs until its send_chat card waits for an
    // answer, and it holds the lock meanwhile.
    server.enqueue(
        openAIStream({{{QStringLiteral("c1"), QStringLiteral("send_chat"), overlayArguments("happy", "Well?")}}}));
    server.enqueue(openAIStream({{}, QStringLiteral("ok")}));
    auto first = brain->think(character, composed, {});
    ASSERT_TRUE(waitUntil([&] { return viewModel.chat()->isChatActive(); }, 3000));

    const auto otherBrain = std::make_shared<AgentBrain>(&providers, &viewModel, &panel, &settings);
    // A separate brain is still refused, because the lock belongs to the process.
    EXPECT_EQ(QCoro::waitFor(otherBrain->think(character, QStringLiteral("random"), {})), ThinkOutcome::busy);
    EXPECT_TRUE(logged(QStringLiteral("Skipping think — another interaction is in progress")));

    // Answering lets the first cycle send its second request and finish. Two requests in all prove
    // that the refused cycle never ran.
    viewModel.chat()->submitChatAnswer(QStringLiteral("fine"), {});
    EXPECT_EQ(QCoro::waitFor(std::move(first)), ThinkOutcome::finished);
    EXPECT_TRUE(waitUntil([] { return !InteractionLock::shared().isLocked(); }, 1000));
    EXPECT_EQ(server.requests().size(), 2);
}

// Right after a cycle returns its lock is still held; it is free once the
// event loop has run.
TEST_F(ThinkCycle, CycleStartedAsTheLastOneReturnsIsSkipped) {
    // Only one reply is queued. The second think in the same coroutine starts before the event
    // loop frees the first cycle's lock, so it returns busy without sending a request.
    server.enqueue(openAIStream({{}, QStringLiteral("ok")}));
    const auto both = [this]() -> QCoro::Task<ThinkOutcome> {
        co_await brain->think(character, composed, {});
        co_return co_await brain->think(character, composed, {});
    };
    EXPECT_EQ(QCoro::waitFor(both()), ThinkOutcome::busy);
    EXPECT_TRUE(waitUntil([] { return !InteractionLock::shared().isLocked(); }, 1000));
    server.enqueue(openAIStream({{}, QStringLiteral("ok")}));
    EXPECT_EQ(think(), ThinkOutcome::finished);
}

// A config naming a provider id that exists nowhere gives noProvider. It must still free the lock,
// as the later cycle of the fixture's character shows.
TEST_F(ThinkCycle, CharacterWithoutProviderIsSkippedAndOthersStillThink) {
    const auto stranger = makeCharacter(QStringLiteral("Nova"), {QStringLiteral("calm")});
    CharacterLLMConfig unknown;
    unknown.providerID = QUuid::createUuid();
    unknown.save(stranger->directoryURL());
    EXPECT_EQ(QCoro::waitFor(brain->think(stranger, composed, {})), ThinkOutcome::noProvider);
    EXPECT_TRUE(logged(QStringLiteral("Skipping think for Nova — no provider configured")));
    EXPECT_TRUE(waitUntil([] { return !InteractionLock::shared().isLocked(); }, 1000));

    server.enqueue(openAIStream({{}, QStringLiteral("ok")}));
    EXPECT_EQ(think(), ThinkOutcome::finished);
}

}  // namespace
