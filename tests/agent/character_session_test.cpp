/*
 * Exercises CharacterSession, the per-character conversation store, covering its file name, its
 * JSON bytes, its reading rules, the pairing of tool calls with results, and compaction. Each
 * fixture owns a TempHome, so every session file lands in a fresh home folder. A test builds a
 * session by name, fills it with appendMessages or setMessages, then saves, reloads or compacts
 * it. It then compares the result with golden bytes or expected message lists. Compaction tests
 * run a real AnthropicLLMClient against a FakeModelServer and record each usage callback, so the
 * request, the session and the saved file can all be checked after one summary call.
 */
#include "agent/character_session.h"
#include "agent/agent_file_name.h"
#include "core/cancel_token.h"
#include "llm/anthropic_llm_client.h"
#include "llm/llm_test_helpers.h"
#include "support/fake_model_server.h"
#include "support/log_capture.h"
#include "support/plain_file.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using json = nlohmann::json;

// Stored with whole seconds.
const QDateTime stamp = QDateTime(QDate(2026, 3, 1), QTime(8, 15, 30), QTimeZone::utc());
// The extra 700 ms shows that saving drops sub-second parts, since the golden file carries whole
// seconds only.
const QDateTime stampWithMilliseconds = stamp.addMSecs(700);

// Returns only the permission bits, e.g. 0600 for owner read and write; because status starts
// zeroed, a path that cannot be stat'ed yields 0.
int fileMode(const QString& path) {
    struct stat status {};
    ::stat(QFile::encodeName(path).constData(), &status);
    return int(status.st_mode & 0777);
}

// Builds a one-block text message of the given role, for comparing against decoded model messages.
LLMMessage text(LLMMessage::Role role, const QString& value) {
    return {role, {LLMTextContent{value}}};
}

// The timestamp defaults to the whole-second stamp, so stored messages compare equal to what a
// save and load round trip gives back.
SessionMessage stored(const QString& role, QList<SessionContentBlock> blocks, QDateTime when = stamp) {
    return {role, std::move(blocks), std::move(when)};
}

SessionContentBlock textBlock(const QString& value) {
    return {QStringLiteral("text"), value, std::nullopt, std::nullopt};
}
// A call block with empty-object arguments; callBlock("1") and resultBlock("1") share an id and so
// form a pair.
SessionContentBlock callBlock(const QString& id) {
    return {QStringLiteral("toolUse"), QStringLiteral("{}"), QStringLiteral("send_overlay"), id};
}
SessionContentBlock resultBlock(const QString& id) {
    return {QStringLiteral("toolResult"), QStringLiteral("ok"), std::nullopt, id};
}

// Gives each test its own home folder, so session files never carry over between tests.
class CharacterSessionTest : public testing::Test {
protected:
    TempHome home;
};

// File names.

TEST(AgentFileStemTest, PercentEncodesOnlyWhatCouldCollideOrEscape) {
    // Each pair is a character name and its expected file stem. '/', ':', '%' and control
    // characters are percent-encoded, the C1 one as its two UTF-8 bytes. Letters, '_', spaces,
    // non-ASCII text and ".." stay literal.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("Zuv"), QStringLiteral("Zuv")},
        {QStringLiteral("a_b"), QStringLiteral("a_b")},
        {QStringLiteral("a/b:c"), QStringLiteral("a%2Fb%3Ac")},
        {QStringLiteral("100%"), QStringLiteral("100%25")},
        {QStringLiteral("%2F"), QStringLiteral("%252F")},
        {QStringLiteral("tab\there\n"), QStringLiteral("tab%09here%0A")},
        {QStringLiteral("del\x7f"), QStringLiteral("del%7F")},
        {QStringLiteral("next\u0085line"), QStringLiteral("next%C2%85line")},
        {QStringLiteral("Zoë 😀 .."), QStringLiteral("Zoë 😀 ..")},
    };
    for (const auto& [name, stem] : cases)
        EXPECT_EQ(agentFileStem(name), stem) << name.toStdString();
    // Encoding '%' itself keeps the mapping one-to-one, so a name that already looks encoded never
    // shares a stem with the name it resembles.
    EXPECT_NE(agentFileStem(QStringLiteral("a:b")), agentFileStem(QStringLiteral("a_b")));
    EXPECT_NE(agentFileStem(QStringLiteral("a/b")), agentFileStem(QStringLiteral("a%2Fb")));
}

TEST_F(CharacterSessionTest, FileLivesInTheSessionsFolderUnderTheEncodedName) {
    // The path comes from the encoded stem, and constructing the session already creates the
    // sessions folder, as the isDir check shows.
    CharacterSession session(QStringLiteral("a/b:c"));
    EXPECT_EQ(session.fileURL(), home.filePath(QStringLiteral(".zuvapp/sessions/a%2Fb%3Ac.json")));
    EXPECT_TRUE(QFileInfo(home.filePath(QStringLiteral(".zuvapp/sessions"))).isDir());
    // session() gives equal results for the same name and different ones for names that differ
    // only in case.
    EXPECT_EQ(CharacterSession::session(QStringLiteral("Zuv")), CharacterSession::session(QStringLiteral("Zuv")));
    EXPECT_NE(CharacterSession::session(QStringLiteral("Zuv")), CharacterSession::session(QStringLiteral("zuv")));
}

// The file's bytes.

const char* goldenSession = R"([
  {
    "content": [
      {
        "text": "[user sent an image]",
        "type": "imagePlaceholder"
      },
      {
        "text": "[SYSTEM TRIGGER: hi]\n\nDecide what to do.",
        "type": "text"
      }
    ],
    "role": "user",
    "timestamp": "2026-03-01T08:15:30Z"
  },
  {
    "content": [
      {
        "text": "Saying hi",
        "type": "text"
      },
      {
        "text": "{\"face\":\"happy\",\"message\":\"Hey \\\"you\\\"\",\"n\":2}",
        "toolCallId": "t1",
        "toolName": "send_overlay",
        "type": "toolUse"
      }
    ],
    "role": "assistant",
    "timestamp": "2026-03-01T08:15:30Z"
  },
  {
    "content": [
      {
        "text": "Message sent successfully.",
        "toolCallId": "t1",
        "type": "toolResult"
      }
    ],
    "role": "toolResult",
    "timestamp": "2026-03-01T08:15:30Z"
  }
]
)";

// Saving this list shows four conversions. The image becomes a text placeholder of type
// imagePlaceholder. Tool arguments are written with sorted keys. The result's true isError flag is
// not stored. The trailing user message with no blocks is skipped, so four messages save as three.
QList<LLMMessage> goldenMessages() {
    return {
        {LLMMessage::Role::user,
         {LLMImageContent{QByteArray("\x89PNG", 4), QStringLiteral("image/png")},
          LLMTextContent{QStringLiteral("[SYSTEM TRIGGER: hi]\n\nDecide what to do.")}}},
        {LLMMessage::Role::assistant,
         {LLMTextContent{QStringLiteral("Saying hi")},
          LLMToolUseContent{QStringLiteral("t1"),
                            QStringLiteral("send_overlay"),
                            {{QStringLiteral("message"), JSONValue("Hey \"you\"")},
                             {QStringLiteral("n"), JSONValue(2)},
                             {QStringLiteral("face"), JSONValue("happy")}}}}},
        LLMMessage::toolResults({{QStringLiteral("t1"), QStringLiteral("Message sent successfully."), true}}),
        {LLMMessage::Role::user, {}},
    };
}

// appendMessages stamps every message with the given time. The save writes whole seconds,
// two-space indents and sorted keys, and creates the file with owner-only permissions.
TEST_F(CharacterSessionTest, SavedFileHasTheGoldenBytesAndIsPrivate) {
    CharacterSession session(QStringLiteral("Zuv"));
    session.appendMessages(goldenMessages(), stampWithMilliseconds);
    ASSERT_EQ(session.messages().size(), 3) << "a message without blocks is skipped";
    ASSERT_TRUE(session.save());
    EXPECT_EQ(readAll(session.fileURL()), QByteArray(goldenSession));
    EXPECT_EQ(fileMode(session.fileURL()), 0600);
}

// Loading gives back the placeholder as plain text, not an image, and reads the tool arguments in
// key order. The result's error flag comes back false because the file never held it.
TEST_F(CharacterSessionTest, LoadedFileComesBackAsModelMessages) {
    CharacterSession session(QStringLiteral("Zuv"));
    writeFile(session.fileURL(), goldenSession);
    session.load();
    ASSERT_EQ(session.messages().size(), 3);
    const QList<LLMMessage> expected = {
        {LLMMessage::Role::user,
         {LLMTextContent{QStringLiteral("[user sent an image]")},
          LLMTextContent{QStringLiteral("[SYSTEM TRIGGER: hi]\n\nDecide what to do.")}}},
        {LLMMessage::Role::assistant,
         {LLMTextContent{QStringLiteral("Saying hi")},
          LLMToolUseContent{QStringLiteral("t1"),
                            QStringLiteral("send_overlay"),
                            {{QStringLiteral("face"), JSONValue("happy")},
                             {QStringLiteral("message"), JSONValue("Hey \"you\"")},
                             {QStringLiteral("n"), JSONValue(2)}}}}},
        LLMMessage::toolResults({{QStringLiteral("t1"), QStringLiteral("Message sent successfully."), false}}),
    };
    EXPECT_EQ(session.toLLMMessages(), expected);
}

// The cut counts user-perceived characters, not UTF-16 units. With 499 'y' followed by "e" plus a
// combining acute and then 'z', the 500th character is the accented e, which is two units. It is
// kept and "..." replaces the rest, while the exact 500-character text stays whole with no marker.
TEST_F(CharacterSessionTest, ToolResultsAreStoredUpTo500Characters) {
    CharacterSession session(QStringLiteral("Zuv"));
    const QString exact(500, QLatin1Char('x'));
    const QString longer = QString(499, QLatin1Char('y')) + QStringLiteral("e\u0301z");
    session.appendMessages(
        {LLMMessage::toolResults({{QStringLiteral("a"), exact, false}, {QStringLiteral("b"), longer, false}})}, stamp);
    const auto& blocks = session.messages().front().content;
    EXPECT_EQ(*blocks[0].text, exact);
    EXPECT_EQ(*blocks[1].text, QString(499, QLatin1Char('y')) + QStringLiteral("e\u0301..."))
        << "counted in user-perceived characters: the accent stays with its letter";
}

// Each case is a file body and the number of messages it loads. A value of -1 marks an unreadable
// file, which must leave the session empty and log exactly one CharacterSession error; readable
// files log none.
TEST_F(CharacterSessionTest, ReadingRulesOfTheFile) {
    struct Case {
        const char* name;
        const char* file;
        qsizetype loaded;  // -1: unreadable
    };
    const Case cases[] = {
        {"OptionalKeysMayBeMissingOrNull",
         R"([{"role":"user","content":[{"type":"text"},{"type":"text","text":null}],"timestamp":"2026-03-01T08:15:30Z"}])",
         1},
        {"FractionalSecondsAndOffsetsRead",
         R"([{"role":"user","content":[{"type":"text","text":"a"}],"timestamp":"2026-03-01T09:15:30.250+01:00"}])", 1},
        {"MissingTimestamp", R"([{"role":"user","content":[]}])", -1},
        {"BlockWithoutType", R"([{"role":"user","content":[{"text":"a"}],"timestamp":"2026-03-01T08:15:30Z"}])", -1},
        {"TextOfAnotherType",
         R"([{"role":"user","content":[{"type":"text","text":3}],"timestamp":"2026-03-01T08:15:30Z"}])", -1},
        {"NotAList", R"({"role":"user"})", -1},
        {"NotJSON", "[{", -1},
        {"Empty", "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case uses the same name, so each writeFile overwrites the one file the previous
        // case read.
        CharacterSession session(QStringLiteral("Reader"));
        writeFile(session.fileURL(), c.file);
        LogCapture log;
        session.load();
        // max turns the -1 marker into an expected count of zero.
        EXPECT_EQ(session.messages().size(), std::max<qsizetype>(c.loaded, 0));
        EXPECT_EQ(log.errors(QStringLiteral("CharacterSession")).size(), c.loaded < 0 ? 1 : 0);
    }
}

// Conversion drops what it cannot map instead of failing. An unknown role drops its whole message,
// and an unknown block drops only itself. A message left with no blocks, like the assistant one,
// disappears. The last user message holds a toolUse block with no name or id whose arguments text
// is a JSON array.
TEST_F(CharacterSessionTest, UnknownRolesAndBlocksAreDroppedOneByOne) {
    CharacterSession session(QStringLiteral("Zuv"));
    session.setMessages(
        {stored(QStringLiteral("system"), {textBlock(QStringLiteral("a"))}),
         stored(QStringLiteral("user"), {{QStringLiteral("video"), {}, {}, {}}, textBlock(QStringLiteral("b"))}),
         stored(QStringLiteral("assistant"), {{QStringLiteral("video"), {}, {}, {}}}),
         stored(QStringLiteral("user"), {{QStringLiteral("toolUse"), QStringLiteral("[1]"), {}, {}}})});
    LogCapture log;
    const QList<LLMMessage> messages = session.toLLMMessages();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0], text(LLMMessage::Role::user, QStringLiteral("b")));
    const auto& call = std::get<LLMToolUseContent>(messages[1].content.front());
    EXPECT_EQ(call.id.size(), 36) << "a call without id gets a new one";
    EXPECT_TRUE(call.name.isEmpty());
    EXPECT_TRUE(call.arguments.empty()) << "arguments that are no object decode as none";
    // One error is logged per dropped role or block, in message order; the assistant message that
    // ends up empty adds no line of its own.
    EXPECT_EQ(log.errors(QStringLiteral("CharacterSession")),
              (QStringList{QStringLiteral("Unknown role 'system' in session for Zuv"),
                           QStringLiteral("Unknown block type 'video' in session for Zuv"),
                           QStringLiteral("Unknown block type 'video' in session for Zuv")}));
}

// Two failed loads leave the broken file alone in the folder. The first save afterwards copies it
// to a "Zuv.json.corrupt-" sibling before overwriting, and a second save makes no further copy. A
// reload then reads the new file with its one message.
TEST_F(CharacterSessionTest, UnreadableFileIsCopiedAsideOnceBeforeTheNextSave) {
    CharacterSession session(QStringLiteral("Zuv"));
    writeFile(session.fileURL(), "[{ broken");
    session.load();
    session.load();
    EXPECT_TRUE(session.messages().isEmpty());
    const QDir sessions(QFileInfo(session.fileURL()).path());
    EXPECT_EQ(sessions.entryList(QDir::Files).size(), 1) << "nothing is copied until a save would overwrite";

    session.appendMessages({text(LLMMessage::Role::user, QStringLiteral("new"))}, stamp);
    ASSERT_TRUE(session.save());
    const QStringList aside = sessions.entryList({QStringLiteral("Zuv.json.corrupt-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(readAll(sessions.filePath(aside.front())), "[{ broken");
    ASSERT_TRUE(session.save());
    EXPECT_EQ(sessions.entryList({QStringLiteral("Zuv.json.corrupt-*")}, QDir::Files).size(), 1);
    session.load();
    EXPECT_EQ(session.messages().size(), 1);
}

// A missing file clears messages set earlier rather than keeping them. It does not count as
// unreadable, so nothing is logged.
TEST_F(CharacterSessionTest, MissingFileIsAnEmptySessionWithoutALog) {
    CharacterSession session(QStringLiteral("Zuv"));
    session.setMessages({stored(QStringLiteral("user"), {textBlock(QStringLiteral("old"))})});
    LogCapture log;
    session.load();
    EXPECT_TRUE(session.messages().isEmpty());
    EXPECT_TRUE(log.errors(QStringLiteral("CharacterSession")).isEmpty());
}

// Unpaired tool calls and results.

struct PairingCase {
    const char* name;
    // What is encoded to disk before load runs.
    QList<SessionMessage> file;
    // What load must leave in the session.
    QList<SessionMessage> loaded;
};

class SessionPairingTable : public testing::TestWithParam<PairingCase> {
protected:
    TempHome home;
};

TEST_P(SessionPairingTable, LoadKeepsOnlyPairedCallsAndResults) {
    CharacterSession session(QStringLiteral("Zuv"));
    // The file is written through CharacterSession::encode, so these cases test only the pairing
    // filter that load applies, not the byte format.
    writeFile(session.fileURL(), CharacterSession::encode(GetParam().file));
    session.load();
    EXPECT_EQ(session.messages(), GetParam().loaded);
}

const SessionMessage userHi = stored(QStringLiteral("user"), {textBlock(QStringLiteral("hi"))});
const SessionMessage call1 = stored(QStringLiteral("assistant"), {callBlock(QStringLiteral("1"))});
const SessionMessage result1 = stored(QStringLiteral("toolResult"), {resultBlock(QStringLiteral("1"))});

// A call pairs only with a result of the same id in the message right after it;
// "CallAnsweredLaterIsNoPair" fails because a user message sits between them. Unpaired blocks are
// removed one by one, and a message left with no blocks disappears. Blocks without an id never
// pair, so both messages of the last case vanish.
const PairingCase pairingCases[] = {
    {"PairsStay", {userHi, call1, result1}, {userHi, call1, result1}},
    {"ResultWithoutItsCallFirst", {result1, userHi, call1, result1}, {userHi, call1, result1}},
    {"CallWithoutItsResultLast", {userHi, call1}, {userHi}},
    {"CallAnsweredLaterIsNoPair", {call1, userHi, result1}, {userHi}},
    {"OnlyTheUnpairedBlockGoes",
     {stored(QStringLiteral("assistant"),
             {textBlock(QStringLiteral("let me")), callBlock(QStringLiteral("1")), callBlock(QStringLiteral("2"))}),
      stored(QStringLiteral("toolResult"), {resultBlock(QStringLiteral("2")), resultBlock(QStringLiteral("3"))})},
     {stored(QStringLiteral("assistant"), {textBlock(QStringLiteral("let me")), callBlock(QStringLiteral("2"))}),
      stored(QStringLiteral("toolResult"), {resultBlock(QStringLiteral("2"))})}},
    {"BlocksWithoutIdsNeverPair",
     {stored(QStringLiteral("assistant"), {{QStringLiteral("toolUse"), QStringLiteral("{}"), QStringLiteral("x"), {}}}),
      stored(QStringLiteral("toolResult"), {{QStringLiteral("toolResult"), QStringLiteral("ok"), {}, {}}})},
     {}},
};

// The name lambda makes each case's name the test's suffix.
INSTANTIATE_TEST_SUITE_P(Cases, SessionPairingTable, testing::ValuesIn(pairingCases),
                         [](const testing::TestParamInfo<PairingCase>& info) { return std::string(info.param.name); });

// Compaction.

class CompactionTest : public testing::Test {
protected:
    // A fresh client per call points at the fake server and gets sleeps.function() as its sleep,
    // so any retry wait is recorded rather than waited out.
    std::shared_ptr<LLMClient> client() {
        return std::make_shared<AnthropicLLMClient>(std::make_shared<AnthropicClient>(
            server.baseURL(), QStringLiteral("sk-test"), QStringLiteral("claude-test"),
            AnthropicClient::AuthStyle::xApiKey, sleeps.function()));
    }

    // Wraps a content array in a Messages API reply; its usage of 70 input and 30 output tokens is
    // what the usage callback must report.
    static QByteArray summaryReply(const char* content = R"([{"type":"text","text":"They talked."}])") {
        return QByteArray(R"({"id":"m1","type":"message","role":"assistant","content":)") + content +
               R"(,"stop_reason":"end_turn","usage":{"input_tokens":70,"output_tokens":30}})";
    }

    // `count` messages alternating user and assistant text, one minute apart,
    // the newest one minute old.
    static QList<SessionMessage> conversation(int count) {
        QList<SessionMessage> messages;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (int i = 0; i < count; ++i) {
            const QString role = i % 2 ? QStringLiteral("assistant") : QStringLiteral("user");
            // For count 3 the stamps are 3, 2 and 1 minutes before now, which keeps every message
            // well inside any age limit of a day or more.
            messages.append(stored(role, {textBlock(QStringLiteral("m%1").arg(i))}, now.addSecs(60 * (i - count))));
        }
        return messages;
    }

    void compact(CharacterSession& session, qint64 maxMessages, qint64 maxAgeDays,
                 CancelToken token = CancelToken::none()) {
        // Blocks until the coroutine ends; every usage that compaction reports is appended to
        // recorded.
        QCoro::waitFor(session.compactIfNeeded(
            client(), QStringLiteral("Zuv"), maxMessages, maxAgeDays,
            [this](const LLMUsage& usage) { recorded.push_back(usage); }, token));
    }

    TempHome home;
    FakeModelServer server;
    RecordedSleeps sleeps;
    std::vector<LLMUsage> recorded;
};

// A limit of 50 keeps the 16 newest of 51 messages, so 51 − 16 = 35 go into one summary, leaving 1
// + 16 = 17.
TEST_F(CompactionTest, OldestMessagesBecomeOneSummary) {
    CharacterSession session(QStringLiteral("Zuv"));
    const QList<SessionMessage> before = conversation(51);
    session.setMessages(before);
    server.enqueue(FakeModelServer::json(200, summaryReply()));
    compact(session, 50, 5);

    ASSERT_EQ(server.requests().size(), 1);
    const json body = server.requests().front().json();
    // The summary request uses its own fixed system prompt, a 500-token cap and no tools.
    EXPECT_EQ(body["system"], "You are a helpful assistant. Summarize the conversation concisely.");
    EXPECT_EQ(body["max_tokens"], 500);
    EXPECT_FALSE(body.contains("tools"));
    std::string expected =
        "Summarize this conversation history between Zuv and the user in 2-3 short paragraphs. Capture the key "
        "topics, decisions, and emotional tone:\n\n";
    // The transcript labels user messages "[User]" and assistant ones with the character's name,
    // one line per message, in order.
    for (int i = 0; i < 35; ++i)
        expected += (i % 2 ? "[Zuv]: m" : "[User]: m") + std::to_string(i) + "\n";
    EXPECT_EQ(body["messages"][0]["content"], expected);

    ASSERT_EQ(session.messages().size(), 17);
    // The summary is a user message with a fixed header before the reply text, and it takes the
    // oldest summarised message's timestamp.
    EXPECT_EQ(session.messages().front(),
              stored(QStringLiteral("user"), {textBlock(QStringLiteral("[CONVERSATION SUMMARY]\nThey talked."))},
                     before.front().timestamp));
    EXPECT_EQ(session.messages().mid(1), before.mid(35));
    // A second session reading from disk shows that compaction saved its result.
    CharacterSession reread(QStringLiteral("Zuv"));
    reread.load();
    EXPECT_EQ(reread.messages().size(), 17) << "saved";
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded.front(), (LLMUsage{70, 30})) << "the summary's usage is recorded";
}

// A "%1" in a name is text in the session's log lines, not a marker.
TEST_F(CompactionTest, PercentMarkersInTheNameStayTextInTheLog) {
    CharacterSession session(QStringLiteral("Bea%1"));
    session.setMessages(conversation(51));
    server.enqueue(FakeModelServer::json(200, summaryReply()));
    const LogCapture log;
    compact(session, 50, 5);
    // The log line gives the 35 summarised and the 16 kept messages, with the name printed as
    // plain text.
    EXPECT_TRUE(log.infos(QStringLiteral("CharacterSession"))
                    .contains(QStringLiteral("Compacted session for Bea%1: 35 messages → 1 summary + 16 recent")))
        << log.infos(QStringLiteral("CharacterSession")).join(QLatin1Char('\n')).toStdString();
}

// Counting alone would cut between index 34 and 35 and split a call from its result. The cut moves
// forward one message, so both are summarised, leaving 1 + 15 = 16 messages. In the transcript the
// result appears as "[System]: ok".
TEST_F(CompactionTest, ResultsOfSummarisedCallsAreSummarisedWithThem) {
    CharacterSession session(QStringLiteral("Zuv"));
    QList<SessionMessage> messages = conversation(51);
    // The first message that count alone would keep (index 35) answers a call of index 34.
    messages[34] = stored(QStringLiteral("assistant"), {callBlock(QStringLiteral("c"))}, messages[34].timestamp);
    messages[35] = stored(QStringLiteral("toolResult"), {resultBlock(QStringLiteral("c"))}, messages[35].timestamp);
    session.setMessages(messages);
    server.enqueue(FakeModelServer::json(200, summaryReply()));
    compact(session, 50, 5);
    ASSERT_EQ(session.messages().size(), 16);
    EXPECT_EQ(session.messages().mid(1), messages.mid(36));
    EXPECT_NE(server.requests().front().json()["messages"][0]["content"].get<std::string>().find("[System]: ok\n"),
              std::string::npos);
}

// A 400 reply yields one error naming the character and the API error, and records no usage.
// Neither the messages nor the saved bytes change.
TEST_F(CompactionTest, FailedSummaryLeavesTheSessionUnchanged) {
    CharacterSession session(QStringLiteral("Zuv"));
    session.setMessages(conversation(51));
    ASSERT_TRUE(session.save());
    const QByteArray file = readAll(session.fileURL());
    server.enqueue(
        FakeModelServer::json(400, R"({"type":"error","error":{"type":"invalid_request_error","message":"no"}})"));
    LogCapture log;
    compact(session, 50, 5);
    EXPECT_EQ(session.messages().size(), 51);
    EXPECT_EQ(readAll(session.fileURL()), file);
    ASSERT_EQ(log.errors(QStringLiteral("CharacterSession")).size(), 1);
    EXPECT_TRUE(log.errors(QStringLiteral("CharacterSession"))
                    .front()
                    .startsWith(QStringLiteral("Session compaction failed for Zuv: Anthropic API error (HTTP 400)")));
    EXPECT_TRUE(recorded.empty());
}

// A token cancelled before the call stops compaction with the 51 messages untouched.
TEST_F(CompactionTest, CancelledSummaryLeavesTheSessionUnchanged) {
    CharacterSession session(QStringLiteral("Zuv"));
    session.setMessages(conversation(51));
    CancelSource source;
    source.cancel();
    compact(session, 50, 5, source.token());
    EXPECT_EQ(session.messages().size(), 51);
}

// An empty content array gives no summary to apply, but the request still used tokens, so its
// usage is recorded.
TEST_F(CompactionTest, SummaryWithoutTextChangesNothingButIsCounted) {
    CharacterSession session(QStringLiteral("Zuv"));
    session.setMessages(conversation(51));
    server.enqueue(FakeModelServer::json(200, summaryReply("[]")));
    compact(session, 50, 5);
    EXPECT_EQ(session.messages().size(), 51);
    EXPECT_EQ(recorded.size(), 1u);
}

// Each case gives a message count, the limit, the count afterwards and whether a request is sent;
// the newest message always survives.
TEST_F(CompactionTest, LimitsDecideWhetherToSummarise) {
    struct Case {
        int messages;
        qint64 maxMessages;
        qsizetype after;
        bool summarised;
    };
    const Case cases[] = {
        {8, 5, 8, false},                          // keep is at least 10
        {11, 5, 11, true},                         // keep 10: one message becomes the summary
        {50, 50, 50, false},                       // not above the limit
        {51, 0, 17, true},                         // below 1 reads as 50
        {51, -3, 17, true},  {100, 90, 31, true},  // keep 30
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.messages << " messages, limit " << c.maxMessages);
        CharacterSession session(QStringLiteral("Zuv"));
        const QList<SessionMessage> before = conversation(c.messages);
        session.setMessages(before);
        if (c.summarised)
            server.enqueue(FakeModelServer::json(200, summaryReply()));
        // Requests pile up on the one server across cases, so the check is relative to the count
        // before this case.
        const qsizetype requests = server.requests().size();
        compact(session, c.maxMessages, 5);
        EXPECT_EQ(session.messages().size(), c.after);
        EXPECT_EQ(server.requests().size(), requests + (c.summarised ? 1 : 0));
        EXPECT_EQ(session.messages().back(), before.back());
    }
}

// Pruning by age needs no model call. Messages older than maxAgeDays are dropped, and the file is
// written only when something was removed.
TEST_F(CompactionTest, OldMessagesArePrunedAndSaved) {
    struct Case {
        qint64 maxAgeDays;
        qsizetype left;
    };
    const Case cases[] = {
        {5, 1},  // 6 days old goes, 4 days old stays
        {7, 2},
        {0, 1},                                   // below 1 reads as 5
        {std::numeric_limits<qint64>::max(), 2},  // no cut-off date can be formed: nothing is pruned
        {std::numeric_limits<qint64>::max() / 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxAgeDays);
        CharacterSession session(QStringLiteral("Zuv"));
        const QDateTime now = QDateTime::currentDateTimeUtc();
        session.setMessages({stored(QStringLiteral("user"), {textBlock(QStringLiteral("old"))}, now.addDays(-6)),
                             stored(QStringLiteral("user"), {textBlock(QStringLiteral("recent"))}, now.addDays(-4))});
        // With the file gone, its reappearance is the sign that a save happened.
        QFile::remove(session.fileURL());
        compact(session, 50, c.maxAgeDays);
        EXPECT_EQ(session.messages().size(), c.left);
        EXPECT_EQ(QFileInfo::exists(session.fileURL()), c.left == 1) << "saved only when something was pruned";
    }
    // No case reaches a summary request, because two messages stay under the limit of 50.
    EXPECT_TRUE(server.requests().isEmpty());
}

}  // namespace
