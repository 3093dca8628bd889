/*
 * Runs ConversationEngine end to end against a fake model service: participants take turns, each
 * turn is one or more streamed model calls, and replies appear as cards in a real overlay state.
 * Timeline stamps log lines and opened cards with the milliseconds since the fixture was built,
 * which lets tests check the pauses between turns and the order of events. Conversations wires
 * three characters to one fake provider and waits on the engine's static running flag; the
 * parameterized suites vary turn order and the length of text-only replies. ConversationTools then
 * runs the reply_to, end_conversation and start_game tools one by one, outside any engine, as Bo's
 * turn.
 */
#include "triggers/conversation_engine.h"

#include "agent/agent_fixtures.h"
#include "agent/model_replies.h"
#include "characters/history_store.h"
#include "games/game_view_model.h"
#include "llm/character_llm_config.h"
#include "llm/llm_test_helpers.h"
#include "llm/provider_store.h"
#include "llm/usage_tracker.h"
#include "platform/keychain_helper.h"
#include "state/app_settings.h"
#include "state/log_store.h"
#include "support/memory_secret_store.h"
#include "support/temp_home.h"
#include "support/wait_until.h"
#include "triggers/conversation_end_tool.h"
#include "triggers/conversation_reply_to_tool.h"
#include "triggers/conversation_start_game_tool.h"
#include "triggers/transcript_ref.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using json = nlohmann::json;

// A reply made of one tool call with the fixed call id "c1" and the arguments serialized to a JSON
// string.
ScriptedReply toolCall(const char* name, const json& args) {
    return {{{QStringLiteral("c1"), QString::fromLatin1(name), QString::fromStdString(args.dump())}}};
}

ScriptedReply reply(const char* face, const char* message) {
    return toolCall("reply_to", {{"face", face}, {"message", message}});
}

// A reply with no tool calls and only text; an empty text answers the model's follow-up call after
// a tool ran.
ScriptedReply text(const char* said) {
    return {{}, QString::fromUtf8(said)};
}

// When things happened, in milliseconds since the test began: the in-app
// log's lines and the cards that opened.
class Timeline : public QObject {
public:
    // The timer starts before any connection, so every stamp counts from the moment the fixture is
    // built.
    explicit Timeline(NotchOverlayViewModel& viewModel) {
        clock_.start();
        connect(LogStore::shared(), &LogStore::entriesChanged, this, [this] {
            // Only the newest log entry is recorded on each change.
            if (!LogStore::shared()->entries().isEmpty())
                add(LogStore::shared()->entries().last().message);
        });
        connect(viewModel.notification(), &NotificationCardModel::currentCardChanged, this, [this, &viewModel] {
            // Cards without text are skipped, so each recorded card reads "card <name>:
            // <message>".
            if (viewModel.notification()->currentCard() && !viewModel.notification()->currentCard()->message.isEmpty())
                add(QStringLiteral("card ") + viewModel.notification()->currentCard()->name + QStringLiteral(": ") +
                    viewModel.notification()->currentCard()->message);
        });
    }

    QStringList lines() const {
        QStringList all;
        for (const auto& [ms, line] : events_)
            all.append(line);
        return all;
    }
    // The first matching line wins, so a line that happens twice gives its earlier time; a line
    // never seen fails the test and returns -1.
    qint64 at(const QString& line) const {
        for (const auto& [ms, seen] : events_)
            if (seen == line)
                return ms;
        ADD_FAILURE() << "never happened: " << line.toStdString();
        return -1;
    }
    bool has(const QString& line) const { return lines().contains(line); }

private:
    void add(const QString& line) { events_.append({clock_.elapsed(), line}); }

    QElapsedTimer clock_;
    QList<std::pair<qint64, QString>> events_;
};

// Three characters with a provider on the fake model service, a real overlay
// state, a panel that records and a reader that finishes the cards.
class Conversations : public ::testing::Test, protected AgentWorld {
protected:
    void SetUp() override {
        KeychainHelper::setStore(secrets);
        // The list is copied before the loop because deleteProvider() changes the store's list;
        // removing the seeded providers leaves Fake as the only one.
        for (LLMProvider* seeded : QList<LLMProvider*>(providers.providers()))
            providers.deleteProvider(seeded);
        LLMProvider* provider = providers.addProvider(QStringLiteral("Fake"), server.baseURL(),
                                                      LLMProvider::ProviderType::openAICompatible);
        KeychainHelper::save(provider->apiKeyRef(), QStringLiteral("sk-test"));
        for (const auto& character : {ada, bo, cy})
            useProvider(*character, provider->id());
        // Without this, the start_game tool would have no game system to use.
        engine->gameViewModel = &games;
    }

    void TearDown() override {
        // A conversation left over by a failure must not outlive the fixture.
        if (ConversationEngine::isAnyConversationRunning())
            viewModel.notification()->collapse();
        EXPECT_TRUE(waitUntil([] { return !ConversationEngine::isAnyConversationRunning(); }, 20000));
        KeychainHelper::setStore(nullptr);
    }

    static void useProvider(const Character& character, const QUuid& providerID) {
        CharacterLLMConfig config;
        config.providerID = providerID;
        config.modelID = QStringLiteral("model-x");
        config.save(character.directoryURL());
    }

    // True once no conversation runs anywhere, within 30 s.
    bool converse(QList<std::shared_ptr<Character>> participants, qint64 turns, double pause) {
        engine->startConversation(std::move(participants), QStringLiteral("At the beach."), turns, pause);
        return waitUntil([] { return !ConversationEngine::isAnyConversationRunning(); }, 30000);
    }

    json request(int index) const { return server.requests().at(index).json(); }
    // Message 0 of a request is the speaker's system prompt and message 1 is the user text for
    // that turn.
    std::string systemPrompt(int index) const { return request(index)["messages"][0]["content"]; }
    std::string userMessage(int index) const { return request(index)["messages"][1]["content"]; }
    bool promptSays(int index, const char* piece) const { return systemPrompt(index).find(piece) != std::string::npos; }

    // Declared before the engine and the characters, so it is listening before anything can log.
    Timeline timeline{viewModel};
    std::shared_ptr<Character> ada = makeCharacter(QStringLiteral("Ada"), {QStringLiteral("happy")});
    std::shared_ptr<Character> bo = makeCharacter(QStringLiteral("Bo"), {QStringLiteral("calm")});
    std::shared_ptr<Character> cy = makeCharacter(QStringLiteral("Cy"), {QStringLiteral("sad")});
    std::shared_ptr<ConversationEngine> engine =
        std::make_shared<ConversationEngine>(&providers, &viewModel, &panel, &settings);
};

// Two speakers take four turns in order, each through reply_to; the next
// prompt reads what was said, the cards stand at a third and two thirds, and
// every turn is paused after but the last.
TEST_F(Conversations, SpeakersTakeTurnsWithPausesBetween) {
    settings.setDatasetLogging(true);
    // The usage tracker is shared by the whole test run, so only records added here are counted.
    const qsizetype usageBefore = UsageTracker::shared()->records().size();
    QList<double> positions;
    QObject::connect(viewModel.notification(), &NotificationCardModel::currentCardChanged, &viewModel, [&] {
        if (viewModel.notification()->currentCard() && !viewModel.notification()->currentCard()->message.isEmpty())
            positions.append(viewModel.notification()->currentCard()->imagePosition);
    });
    const char* said[] = {"Nice waves.", "Too wet.", "Chicken!", "Fine, fine."};
    for (const char* line : said) {
        // Each turn takes two calls: a reply_to call, then an empty text for the follow-up after
        // the tool result, so four turns make eight requests.
        server.enqueue(openAIStream(reply("happy", line)));
        server.enqueue(openAIStream(text("")));
    }
    engine->startConversation({ada, bo}, QStringLiteral("At the beach."), 4, 1.0);
    EXPECT_TRUE(engine->isConversationActive());
    EXPECT_TRUE(panel.interactive);
    EXPECT_TRUE(viewModel.notification()->hasConversationDismissHandler());
    // The wait allows 40 s because the four turns include reading time for each card and a pause
    // of 1 s after all but the last.
    ASSERT_TRUE(waitUntil([] { return !ConversationEngine::isAnyConversationRunning(); }, 40000));

    ASSERT_EQ(server.requests().size(), 8);
    // Turn n uses requests 2n and 2n+1; the even turns are Ada's and the odd ones Bo's, and each
    // system prompt begins with the speaker's name.
    for (int turn = 0; turn < 4; ++turn) {
        const int first = turn * 2;
        const std::string speaker = turn % 2 == 0 ? "You are Ada," : "You are Bo,";
        EXPECT_EQ(systemPrompt(first).rfind(speaker, 0), 0u) << turn;
        EXPECT_TRUE(promptSays(first, QStringLiteral("Turn %1 of 4.").arg(turn + 1).toUtf8().constData()));
        EXPECT_EQ(request(first)["max_tokens"], 4096);
        EXPECT_EQ(request(first)["model"], "model-x");
    }
    EXPECT_EQ(userMessage(0), "[CONVERSATION START] Context: At the beach.\n\nYou go first. Start the conversation.");
    EXPECT_EQ(userMessage(2), "[YOUR TURN] Continue the conversation. React to what was said.");
    // Request 6 is Bo's last turn, and its prompt carries the three lines said so far.
    EXPECT_TRUE(promptSays(6, "Conversation so far:\n[Ada]: Nice waves.\n[Bo]: Too wet.\n[Ada]: Chicken!\n\n"));
    std::vector<std::string> toolNames;
    const json first = request(0);
    for (const json& tool : first["tools"])
        toolNames.push_back(tool["function"]["name"]);
    EXPECT_EQ(toolNames, (std::vector<std::string>{"reply_to", "end_conversation", "start_game"}));
    EXPECT_EQ(request(1)["messages"].back()["content"], "Message sent.");

    // With two speakers, the first in the list stands at 1/3 and the second at 2/3, so the
    // positions alternate with the speakers.
    EXPECT_EQ(positions, (QList<double>{1.0 / 3, 2.0 / 3, 1.0 / 3, 2.0 / 3}));
    for (int turn = 1; turn < 4; ++turn) {
        const QString before =
            QStringLiteral("card %1: %2").arg(turn % 2 == 1 ? "Ada" : "Bo", QString::fromUtf8(said[turn - 1]));
        const QString next = QStringLiteral("Turn %1/4 — %2").arg(turn + 1).arg(turn % 2 == 1 ? "Bo" : "Ada");
        // For a 1 s pause, the next turn's log line comes at least 1500 ms of reading plus 1000 ms
        // of pause after the previous card.
        EXPECT_GE(timeline.at(next) - timeline.at(before), 1500 + 1000) << "the card is read, then the pause";
    }
    // After the last card the gap stays below 1500 + 900 ms, too short to have included the 1 s
    // pause.
    EXPECT_LT(timeline.at(QStringLiteral("🎭 Conversation ended: Ada, Bo")) -
                  timeline.at(QStringLiteral("card Bo: Fine, fine.")),
              1500 + 900)
        << "no pause after the last turn";
    EXPECT_EQ(timeline.lines().first(), QStringLiteral("🎭 Starting conversation: Ada, Bo — At the beach."));
    EXPECT_EQ(timeline.lines().last(), QStringLiteral("🎭 Conversation ended: Ada, Bo"));
    EXPECT_FALSE(engine->isConversationActive());
    EXPECT_FALSE(panel.interactive);
    EXPECT_FALSE(viewModel.notification()->hasConversationDismissHandler());
    // The run has ended and the panel is no longer interactive, yet the last card stays open.
    EXPECT_TRUE(viewModel.notification()->isExpanded()) << "the last card closes on its own time";

    EXPECT_EQ(HistoryStore::shared()->entries().last().message, QStringLiteral("Fine, fine."));
    const QList<UsageRecord>& usage = UsageTracker::shared()->records();
    // Eight calls give eight records, and the last belongs to Bo, who spoke last.
    ASSERT_EQ(usage.size(), usageBefore + 8) << "one record per model call";
    EXPECT_EQ(usage.last().characterName, QStringLiteral("Bo"));
    EXPECT_EQ(usage.last().provider, QStringLiteral("openAICompatible"));
    EXPECT_EQ(usage.last().model, QStringLiteral("model-x"));

    QFile dataset(DataDirectory::filePath(QStringLiteral("datasets/Ada.jsonl")));
    ASSERT_TRUE(dataset.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = dataset.readAll().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2) << "one line per turn of Ada's";
    const json line = json::parse(lines.first().toStdString());
    // The dataset line names the conversation's participants and context as its trigger.
    EXPECT_EQ(line["trigger_context"], "conversation with Ada, Bo — At the beach.");
    EXPECT_EQ(line["provider"], "openAICompatible");
}

struct OrderCase {
    const char* name;
    QList<int> participants;  // indexes into Ada, Bo, Cy
    qint64 maxTurns;
    // The number of model calls expected, one per turn since each reply is a text of two letters.
    int speakingTurns;
    QList<int> firstSpeakers;  // who speaks in the first turns
};

class TurnOrder : public Conversations, public ::testing::WithParamInterface<OrderCase> {};

// Replies of text alone too short for a card: every turn is one quick call.
TEST_P(TurnOrder, SpeakersFollowTheListAndTheTurnLimit) {
    const std::shared_ptr<Character> all[] = {ada, bo, cy};
    QList<std::shared_ptr<Character>> participants;
    for (int index : GetParam().participants)
        participants.append(all[index]);
    // One more reply than expected is queued, so a surplus call is still answered and then shows
    // up in the request count.
    for (int i = 0; i < GetParam().speakingTurns + 1; ++i)
        server.enqueue(openAIStream(text("ok")));
    ASSERT_TRUE(converse(participants, GetParam().maxTurns, 0));

    ASSERT_EQ(server.requests().size(), GetParam().speakingTurns);
    // Speakers follow the participant list and wrap around: with Ada, Bo and Cy over four turns,
    // the fourth turn is Ada's again.
    for (int turn = 0; turn < GetParam().firstSpeakers.size(); ++turn) {
        const std::string expected = "You are " + all[GetParam().firstSpeakers[turn]]->name().toStdString() + ",";
        EXPECT_EQ(systemPrompt(turn).rfind(expected, 0), 0u) << turn;
    }
    QStringList list;
    for (const std::shared_ptr<Character>& participant : participants)
        list.append(participant->name());
    const QString names = list.join(QStringLiteral(", "));
    EXPECT_TRUE(timeline.has(QStringLiteral("🎭 Starting conversation: ") + names + QStringLiteral(" — At the beach.")));
    // Even with no turns at all, the start and end lines are logged.
    EXPECT_EQ(timeline.lines().last(), QStringLiteral("🎭 Conversation ended: ") + names);
    EXPECT_FALSE(panel.interactive);
    EXPECT_FALSE(viewModel.notification()->currentCard().has_value()) << "a reply of two letters makes no card";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TurnOrder,
    ::testing::Values(OrderCase{"three_participants", {0, 1, 2}, 4, 4, {0, 1, 2, 0}},
                      OrderCase{"same_character_twice", {0, 0}, 2, 2, {0, 0}}, OrderCase{"no_turns", {0, 1}, 0, 0, {}},
                      OrderCase{"negative_turns_read_as_none", {0, 1}, -3, 0, {}},
                      OrderCase{"turns_above_one_hundred_read_as_one_hundred", {0, 1}, 1000, 100, {0, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Conversations, TurnLimitAboveOneHundredIsNamedAsOneHundred) {
    // Ending on the first call keeps this to one request; only the turn number in the prompt is
    // checked.
    server.enqueue(openAIStream(toolCall("end_conversation", json::object())));
    ASSERT_TRUE(converse({ada, bo}, 5000, 0));
    EXPECT_TRUE(promptSays(0, "Turn 1 of 100."));
}

// Ada has no usable provider: her turn is skipped at once, and Bo, the first
// to speak, gets the start text and reads turn 2.
TEST_F(Conversations, SpeakerWithoutProviderIsSkippedWithoutPause) {
    // A random id names no provider in the store, so Ada's turn has no usable provider.
    useProvider(*ada, QUuid::createUuid());
    server.enqueue(openAIStream(toolCall("end_conversation", json::object())));
    // The pause is 30 s, so the gap of under 10 s checked below shows that a skipped turn is
    // followed by no pause.
    ASSERT_TRUE(converse({ada, bo}, 4, 30));

    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(systemPrompt(0).rfind("You are Bo,", 0), 0u);
    EXPECT_TRUE(promptSays(0, "Turn 2 of 4."));
    EXPECT_EQ(userMessage(0), "[CONVERSATION START] Context: At the beach.\n\nYou go first. Start the conversation.");
    EXPECT_TRUE(timeline.has(QStringLiteral("Skipping Ada's turn — no provider configured")));
    EXPECT_LT(timeline.at(QStringLiteral("Turn 2/4 — Bo")) - timeline.at(QStringLiteral("Turn 1/4 — Ada")), 10000);
}

// end_conversation with a last word shows it at once and ends the
// conversation after that turn, with no pause and no further call. The
// pause is three times what the last card holds its turn, so a pause waited
// after it shows however slow the machine.
TEST_F(Conversations, EndConversationEndsAfterItsTurn) {
    constexpr double pauseSeconds = 5;
    server.enqueue(openAIStream(reply("happy", "Hi Bo.")));
    server.enqueue(openAIStream(text("")));
    // Bo's first call ends the conversation with a last word, so only three requests are made
    // although six turns were allowed.
    server.enqueue(openAIStream(toolCall("end_conversation", {{"message", "Bye, Ada."}})));
    ASSERT_TRUE(converse({ada, bo}, 6, pauseSeconds));

    ASSERT_EQ(server.requests().size(), 3);
    ASSERT_TRUE(viewModel.notification()->currentCard().has_value());
    EXPECT_EQ(viewModel.notification()->currentCard()->message, QStringLiteral("Bye, Ada."));
    EXPECT_FALSE(viewModel.notification()->currentCard()->imageData.has_value()) << "no face given, no image";
    EXPECT_EQ(HistoryStore::shared()->entries().last().message, QStringLiteral("Bye, Ada."));
    // The end comes less than the 5 s pause after Bo's last card.
    EXPECT_LT(timeline.at(QStringLiteral("🎭 Conversation ended: Ada, Bo")) -
                  timeline.at(QStringLiteral("card Bo: Bye, Ada.")),
              pauseSeconds * 1000);
}

struct FallbackCase {
    const char* name;
    const char* said;
    std::optional<QString> card;
};

class FallbackCard : public Conversations, public ::testing::WithParamInterface<FallbackCase> {};

// A reply of text alone is shown with the speaker's default face once it is
// six characters long after trimming.
TEST_P(FallbackCard, TextOnlyReplyIsShownWhenLongEnough) {
    server.enqueue(openAIStream(text(GetParam().said)));
    // One turn with only text: a single call, with no tool and no follow-up.
    ASSERT_TRUE(converse({ada, bo}, 1, 0));
    if (!GetParam().card) {
        EXPECT_FALSE(viewModel.notification()->currentCard().has_value());
        return;
    }
    ASSERT_TRUE(viewModel.notification()->currentCard().has_value());
    EXPECT_EQ(viewModel.notification()->currentCard()->message, *GetParam().card);
    EXPECT_TRUE(viewModel.notification()->currentCard()->imageData.has_value()) << "Ada's one face is her default";
    EXPECT_TRUE(timeline.has(QStringLiteral("📢 Fallback overlay for Ada")));
}

INSTANTIATE_TEST_SUITE_P(Cases, FallbackCard,
                         ::testing::Values(FallbackCase{"five_characters", "  Hey!\n ", std::nullopt},
                                           FallbackCase{"six_characters", " Hello!\n", QStringLiteral("Hello!")}),
                         [](const auto& info) { return std::string(info.param.name); });

// The user's collapse during the pause closes the card and ends the
// conversation at once; no further turn starts.
TEST_F(Conversations, DismissalDuringThePauseEndsAtOnce) {
    server.enqueue(openAIStream(reply("happy", "Look, a crab.")));
    server.enqueue(openAIStream(text("")));
    // A 30 s pause, so a conversation ending within the 5 s wait below can only have been cut
    // short by the dismissal.
    engine->startConversation({ada, bo}, QStringLiteral("At the beach."), 4, 30);
    ASSERT_TRUE(waitUntil([&] { return timeline.has(QStringLiteral("card Ada: Look, a crab.")); }, 10000));
    // Both calls of Ada's turn have been made before the 300 ms wait, so the collapse falls into
    // the pause rather than into a model call.
    ASSERT_TRUE(server.waitForRequests(2, 10000));
    QTest::qWait(300);
    viewModel.notification()->collapse();
    // The card closes and the panel stops taking input at once, while the engine still reports a
    // conversation until its run unwinds.
    EXPECT_FALSE(viewModel.notification()->isExpanded());
    EXPECT_FALSE(panel.interactive);
    EXPECT_TRUE(engine->isConversationActive()) << "running until the run has ended";
    ASSERT_TRUE(waitUntil([] { return !ConversationEngine::isAnyConversationRunning(); }, 5000));
    // No call was made for Bo's turn.
    EXPECT_EQ(server.requests().size(), 2);
    const QStringList lines = timeline.lines();
    EXPECT_EQ(lines.mid(lines.size() - 2), (QStringList{QStringLiteral("🛑 Conversation cancelled by user"),
                                                        QStringLiteral("🎭 Conversation ended: Ada, Bo")}));
}

// Dismissed while the model writes: the stream is dropped at once, no error is
// reported and no card opens. A second start meanwhile, even on another
// engine, is refused.
TEST_F(Conversations, DismissalDuringAModelCallDropsTheCall) {
    FakeModelServer::Reply slow = openAIStream(reply("happy", "Never shown."));
    // The 500 ms delay on the stream keeps the call open long enough to be dismissed while it
    // runs.
    slow.pauseMs = 500;
    server.enqueue(slow);
    engine->startConversation({ada, bo}, QStringLiteral("At the beach."), 4, 0);
    ASSERT_TRUE(server.waitForRequests(1));

    // The running flag is shared across engines: a new engine already reports a conversation and
    // refuses its own start.
    const auto restarted = std::make_shared<ConversationEngine>(&providers, &viewModel, &panel, &settings);
    EXPECT_TRUE(restarted->isConversationActive());
    restarted->startConversation({bo, cy}, QStringLiteral("Elsewhere."), 2, 0);
    EXPECT_TRUE(timeline.has(QStringLiteral("Skipping — a conversation is already active")));

    viewModel.notification()->collapse();
    ASSERT_TRUE(waitUntil([] { return !ConversationEngine::isAnyConversationRunning(); }, 3000));
    // The open stream is counted as aborted by the fake server, which shows it was dropped rather
    // than left to finish.
    EXPECT_TRUE(waitUntil([&] { return server.abortedStreams() == 1; }, 5000));
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_FALSE(viewModel.notification()->currentCard().has_value());
    // A dropped call must not be logged as an error.
    for (const QString& line : timeline.lines())
        EXPECT_FALSE(line.startsWith(QStringLiteral("AgentLoop error"))) << line.toStdString();
    EXPECT_EQ(timeline.lines().last(), QStringLiteral("🎭 Conversation ended: Ada, Bo"));
}

TEST_F(Conversations, FewerThanTwoParticipantsAreRefused) {
    engine->startConversation({ada}, QStringLiteral("Alone."), 4, 0);
    EXPECT_FALSE(engine->isConversationActive());
    EXPECT_TRUE(timeline.has(QStringLiteral("Cannot start — need at least 2 participants")));
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(Conversations, FailedModelCallEndsTheConversation) {
    // An HTTP 500 ends the conversation after Ada's first call; the error is logged with her name.
    server.enqueue(FakeModelServer::json(500, R"({"error":{"message":"boom"}})"));
    ASSERT_TRUE(converse({ada, bo}, 4, 0));
    EXPECT_EQ(server.requests().size(), 1);
    bool reported = false;
    for (const QString& line : timeline.lines())
        reported = reported || line.startsWith(QStringLiteral("AgentLoop error (Ada): "));
    EXPECT_TRUE(reported);
    EXPECT_EQ(timeline.lines().last(), QStringLiteral("🎭 Conversation ended: Ada, Bo"));
}

// The tools one by one, as the turn of Bo, the second of two.
class ConversationTools : public Conversations {
protected:
    // Bo is speaker 1 of 2, sharing the fixture's transcript and cancel token with the tools built
    // from it.
    ConversationSpeaker speaker() { return {&viewModel, &panel, &settings, bo, 1, 2, transcript, cancel.token()}; }
    AgentToolResult run(AgentTool& tool, const JSONObject& args) { return waitOrThrow(tool.execute(args)); }

    std::shared_ptr<TranscriptRef> transcript = std::make_shared<TranscriptRef>();
    CancelSource cancel;
};

TEST_F(ConversationTools, ReplyShowsTheCardAfterTheOpenOneAndRecordsIt) {
    ConversationReplyToTool replyTo(speaker());
    // A message that is a number counts as missing; the result is an error and nothing is shown.
    const AgentToolResult refused = run(replyTo, arguments({{"message", JSONValue(3)}, {"face", JSONValue("calm")}}));
    EXPECT_EQ(refused,
              (AgentToolResult{QStringLiteral("Error: missing required parameters 'message' and 'face'."), true}));
    EXPECT_FALSE(viewModel.notification()->currentCard().has_value());

    // The handler fails the test if anything calls it, so the tool must leave dismissal to the
    // engine.
    viewModel.notification()->setConversationDismissHandler(
        [] { ADD_FAILURE() << "a tool never ends the conversation"; });
    EXPECT_EQ(run(replyTo, arguments({{"message", JSONValue("First.")}, {"face", JSONValue("calm")}})).content,
              QStringLiteral("Message sent."));
    EXPECT_TRUE(viewModel.notification()->currentCard()->imageData.has_value());
    // As the second of two speakers, Bo's card stands at 2/3, and the calm face he has gives it an
    // image.
    EXPECT_EQ(viewModel.notification()->currentCard()->imagePosition, 2.0 / 3);
    EXPECT_EQ(run(replyTo, arguments({{"message", JSONValue("Second.")}, {"face", JSONValue("grumpy")}})).content,
              QStringLiteral("Message sent."));
    // A face Bo lacks still sends the message, only without an image.
    EXPECT_FALSE(viewModel.notification()->currentCard()->imageData.has_value()) << "Bo has no grumpy face";
    // The second card appears more than 400 ms after the first, since the open card is closed
    // first.
    EXPECT_LT(timeline.at(QStringLiteral("card Bo: First.")), timeline.at(QStringLiteral("card Bo: Second.")) - 400)
        << "the open card closes, then a moment passes";
    // The transcript keeps each message with the face asked for, even one without an image.
    EXPECT_EQ(transcript->entries(), (QList<ConversationTranscriptEntry>{
                                         {QStringLiteral("Bo"), QStringLiteral("First."), QStringLiteral("calm")},
                                         {QStringLiteral("Bo"), QStringLiteral("Second."), QStringLiteral("grumpy")}}));
    EXPECT_EQ(HistoryStore::shared()->entries().last().faceName, QStringLiteral("grumpy"));
    EXPECT_TRUE(viewModel.notification()->hasConversationDismissHandler());
}

TEST_F(ConversationTools, EndWithoutAMessageShowsNothing) {
    ConversationEndTool end(speaker());
    // Ending returns the fixed text "Conversation ended.", no error, and a request to terminate
    // the turn.
    const AgentToolResult ended{QStringLiteral("Conversation ended."), false, true};
    EXPECT_EQ(run(end, {}), ended);
    // An empty message or one that is not a string ends without a card or a transcript entry; a
    // face is ignored.
    EXPECT_EQ(run(end, arguments({{"message", JSONValue("")}, {"face", JSONValue("calm")}})), ended);
    EXPECT_EQ(run(end, arguments({{"message", JSONValue(7)}})), ended);
    EXPECT_FALSE(viewModel.notification()->currentCard().has_value());
    EXPECT_TRUE(transcript->entries().isEmpty());

    // A message of spaces is not empty, so it is recorded, without a face.
    EXPECT_EQ(run(end, arguments({{"message", JSONValue("  ")}})), ended);
    EXPECT_EQ(transcript->entries(),
              (QList<ConversationTranscriptEntry>{{QStringLiteral("Bo"), QStringLiteral("  "), std::nullopt}}))
        << "spaces are a message";
}

TEST_F(ConversationTools, NothingIsShownOnceTheConversationWasDismissed) {
    ConversationReplyToTool replyTo(speaker());
    // Cancelling first stands in for a conversation already dismissed; the tool then shows nothing
    // and only asks to terminate.
    cancel.cancel();
    const AgentToolResult result =
        run(replyTo, arguments({{"message", JSONValue("Too late.")}, {"face", JSONValue("calm")}}));
    EXPECT_TRUE(result.terminate);
    EXPECT_FALSE(viewModel.notification()->currentCard().has_value());
    EXPECT_TRUE(transcript->entries().isEmpty());
}

TEST_F(ConversationTools, GameChecksItsArgumentsAndKeepsThePanelClickable) {
    ConversationStartGameTool game(&viewModel, &panel, &settings, bo, &games);
    // Game names are matched case-sensitively, so "Snake" is unknown while "snake" passes to the
    // check of missing parameters.
    EXPECT_EQ(run(game, arguments({{"game", JSONValue("Snake")}, {"face", JSONValue("calm")}})),
              (AgentToolResult{QStringLiteral("Error: unknown game 'Snake'."), true}));
    EXPECT_EQ(run(game, arguments({{"game", JSONValue("snake")}})),
              (AgentToolResult{QStringLiteral("Error: missing required parameters 'game' and 'face'."), true}));
    // Without a game view model, the game tool refuses at once.
    ConversationStartGameTool without(&viewModel, &panel, &settings, bo, nullptr);
    EXPECT_EQ(run(without, arguments({{"game", JSONValue("snake")}, {"face", JSONValue("calm")}})),
              (AgentToolResult{QStringLiteral("Error: game system not available."), true}));

    bool awaitingWord = true;
    // The connection fires once: it notes whether hangman waits for a word, then dismisses the
    // game shortly after so that the tool's call can return.
    QObject::connect(
        viewModel.game(), &GameCardModel::isGameActiveChanged, &viewModel,
        [&] {
            awaitingWord = games.hangmanAwaitingWord();
            QTimer::singleShot(10, &games, [this] { games.dismiss(); });
        },
        Qt::SingleShotConnection);
    // In agent mode the character does not guess, so hangman does not wait for a word from the
    // character.
    const AgentToolResult played = run(
        game,
        arguments({{"game", JSONValue("hangman")}, {"face", JSONValue("calm")}, {"hangman_mode", JSONValue("agent")}}));
    EXPECT_FALSE(awaitingWord) << "only agent_guesses lets the character guess";
    EXPECT_FALSE(played.isError);
    EXPECT_FALSE(played.content.contains(QStringLiteral("difficulty")));
    // The game has been dismissed, yet the panel stays interactive for the rest of the
    // conversation.
    EXPECT_FALSE(viewModel.game()->isGameActive());
    EXPECT_TRUE(panel.interactive) << "the conversation goes on";
}

}  // namespace
