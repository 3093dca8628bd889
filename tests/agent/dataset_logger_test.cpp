/*
 * Checks DatasetLogger, which turns one agent run into a single JSON line and appends it to a
 * per-character .jsonl file. encodeLine takes every input, the time included, so its output is
 * compared with golden bytes. log places the file under the home folder, appends the line, and
 * reports success as a bool and as log lines. The failure tests force a write to fail through a
 * file-size limit or a folder in the file's place. They then check that no partial line remains
 * and that later appends still work.
 */
#include "agent/dataset_logger.h"
#include "support/log_capture.h"
#include "support/plain_file.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <csignal>

namespace {

// The 700 ms are dropped, and the line's timestamp keeps whole seconds.
const QDateTime loggedAt = QDateTime(QDate(2026, 3, 1), QTime(8, 15, 30, 700), QTimeZone::utc());

// Covers a plain text message, an image, a tool call with nested arguments, a tool result and an
// empty assistant message; all five are written, none skipped.
QList<LLMMessage> runMessages() {
    return {
        {LLMMessage::Role::user, {LLMTextContent{QStringLiteral("hello \"there\"")}}},
        {LLMMessage::Role::user,
         {LLMImageContent{QByteArray("\x89PNG", 4), QStringLiteral("image/png")},
          LLMTextContent{QStringLiteral("[SYSTEM TRIGGER: look]\n\nDecide what to do.")}}},
        {LLMMessage::Role::assistant,
         {LLMToolUseContent{
             QStringLiteral("t1"),
             QStringLiteral("send_overlay"),
             {{QStringLiteral("message"), JSONValue("Hé")},
              {QStringLiteral("face"), JSONValue("happy")},
              {QStringLiteral("extra"), JSONValue(JSONObject{{QStringLiteral("z"), JSONValue(1.5)},
                                                             {QStringLiteral("a"), JSONValue(nullptr)}})}}}}},
        LLMMessage::toolResults({{QStringLiteral("t1"), QStringLiteral("Message sent successfully."), true}}),
        {LLMMessage::Role::assistant, {}},
    };
}

// A message that is one text block is written as a bare string, while other content is an array.
// Images become "[image omitted]", and tool arguments are sorted at every nesting level. The
// result's isError flag is not written, and the empty assistant message stays as an empty array.
const char* goldenLine =
    R"({"character":"Zuv","messages":[)"
    R"({"content":"hello \"there\"","role":"user"},)"
    R"({"content":[{"text":"[image omitted]","type":"image"},{"text":"[SYSTEM TRIGGER: look]\n\nDecide what to do.","type":"text"}],"role":"user"},)"
    R"({"content":[{"input":{"extra":{"a":null,"z":1.5},"face":"happy","message":"Hé"},"name":"send_overlay","tool_use_id":"t1","type":"tool_use"}],"role":"assistant"},)"
    R"({"content":[{"text":"Message sent successfully.","tool_use_id":"t1","type":"tool_result"}],"role":"toolResult"},)"
    R"({"content":[],"role":"assistant"}],)"
    R"("model":"claude-test","provider":"anthropic","system_prompt":"You are Zuv.\n","timestamp":"2026-03-01T08:15:30Z",)"
    R"("trigger_context":"look"})";

TEST(DatasetLoggerTest, LineHasTheGoldenBytes) {
    EXPECT_EQ(DatasetLogger::encodeLine(QStringLiteral("Zuv"), QStringLiteral("You are Zuv.\n"), runMessages(),
                                        QStringLiteral("look"), QStringLiteral("claude-test"),
                                        QStringLiteral("anthropic"), loggedAt),
              QByteArray(goldenLine));
}

// A 10000-character tool result appears unshortened in the line.
TEST(DatasetLoggerTest, LongToolResultsAreWrittenWhole) {
    const QString result(10000, QLatin1Char('r'));
    const QByteArray line = DatasetLogger::encodeLine(QStringLiteral("Zuv"), {},
                                                      {LLMMessage::toolResults({{QStringLiteral("t"), result, false}})},
                                                      {}, {}, {}, loggedAt);
    EXPECT_TRUE(line.contains(result.toUtf8()));
}

TEST(DatasetLoggerTest, RunsAppendOneLineEachToAPrivateFile) {
    TempHome home;
    LogCapture log;
    // Uses the same percent-encoding of the name as session files, as the path below shows.
    ASSERT_TRUE(DatasetLogger::log(QStringLiteral("a/b:c"), QStringLiteral("p"), runMessages(), QStringLiteral("one"),
                                   QStringLiteral("m"), QStringLiteral("unknown")));
    ASSERT_TRUE(DatasetLogger::log(QStringLiteral("a/b:c"), QStringLiteral("p"), {}, QStringLiteral("two"),
                                   QStringLiteral("m"), QStringLiteral("unknown")));
    const QString path = home.filePath(QStringLiteral(".zuvapp/datasets/a%2Fb%3Ac.jsonl"));
    EXPECT_EQ(DatasetLogger::fileURL(QStringLiteral("a/b:c")), path);
    const QList<QByteArray> lines = readAll(path).split('\n');
    // Each call appends one newline-ended line, so two calls split into three parts with an empty
    // last one.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].contains(R"("trigger_context":"one")"));
    EXPECT_TRUE(lines[1].contains(R"("trigger_context":"two")"));
    EXPECT_TRUE(lines[2].isEmpty());
    struct stat status {};
    ::stat(QFile::encodeName(path).constData(), &status);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(log.infos(QStringLiteral("DatasetLogger")),
              (QStringList{QStringLiteral("Logged dataset entry for a/b:c (5 messages)"),
                           QStringLiteral("Logged dataset entry for a/b:c (0 messages)")}));
}

TEST(DatasetLoggerTest, ShortWriteIsCutBackAndNotLogged) {
    TempHome home;
    ASSERT_TRUE(DatasetLogger::log(QStringLiteral("Zuv"), {}, {}, QStringLiteral("first"), {}, {}));
    const QString path = DatasetLogger::fileURL(QStringLiteral("Zuv"));
    const QByteArray before = readAll(path);

    // A file-size limit a few bytes past the end makes the next write short.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    ::getrlimit(RLIMIT_FSIZE, &previous);
    rlimit limited = previous;
    // The limit sits 10 bytes past the current size, e.g. 210 for a 200-byte file, so the second
    // line only partly fits.
    limited.rlim_cur = rlim_t(before.size() + 10);
    ::setrlimit(RLIMIT_FSIZE, &limited);
    LogCapture log;
    const bool written = DatasetLogger::log(QStringLiteral("Zuv"), {}, runMessages(), QStringLiteral("second"), {}, {});
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(written);
    // The file is cut back to its earlier bytes, and the failure logs one error and no info line.
    EXPECT_EQ(readAll(path), before) << "no half line stays behind";
    EXPECT_TRUE(log.infos(QStringLiteral("DatasetLogger")).isEmpty());
    EXPECT_EQ(log.errors(QStringLiteral("DatasetLogger")).size(), 1);

    ASSERT_TRUE(DatasetLogger::log(QStringLiteral("Zuv"), {}, {}, QStringLiteral("third"), {}, {}));
    // A later log still appends cleanly after the first line, giving two lines.
    EXPECT_EQ(readAll(path).count('\n'), 2);
}

TEST(DatasetLoggerTest, UnopenableFileIsLoggedAndLost) {
    TempHome home;
    // A folder at the file's path makes opening fail while the datasets folder itself exists.
    QDir().mkpath(home.filePath(QStringLiteral(".zuvapp/datasets/Zuv.jsonl")));
    LogCapture log;
    EXPECT_FALSE(DatasetLogger::log(QStringLiteral("Zuv"), {}, {}, {}, {}, {}));
    ASSERT_EQ(log.errors(QStringLiteral("DatasetLogger")).size(), 1);
    // The error names the file by its file name.
    EXPECT_TRUE(log.errors(QStringLiteral("DatasetLogger"))
                    .front()
                    .startsWith(QStringLiteral("Failed to write dataset file: Zuv.jsonl")));
    EXPECT_TRUE(log.infos(QStringLiteral("DatasetLogger")).isEmpty());
}

}  // namespace
