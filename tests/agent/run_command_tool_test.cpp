/*
 * Tests RunCommandTool, which runs a shell command asked for by the model through a
 * ChildProcessRunner. A command runs either because it matches a trusted prefix or because the
 * user approved it on a chat card. The rule tests call isCommandTrusted, trustablePrefix and
 * escapedForDisplay directly. The fixture builds settings, an overlay view model, a recording
 * panel and a character; its call helper answers any card that shows by watching
 * isChatActiveChanged. RecordingRunner keeps each ChildProcessRequest so tests can check
 * directory, timeout and environment, and the later tests run real children to check output,
 * truncation, time-outs and logging.
 */
#include "agent/run_command_tool.h"
#include "agent_fixtures.h"
#include "characters/history_store.h"
#include "state/app_settings.h"
#include "state/log_store.h"
#include "support/log_capture.h"
#include "support/temp_home.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>

namespace {

using namespace std::chrono_literals;

// Hands every request to the real runner, remembering it.
class RecordingRunner : public ChildProcessRunner {
public:
    // The request is recorded before anything else, so requests counts every launch even with
    // realRun off. In that case an empty ChildProcessResult comes back and no process is started.
    QCoro::Task<ChildProcessResult> run(ChildProcessRequest request) override {
        requests.append(request);
        if (!realRun)
            co_return ChildProcessResult{};
        co_return co_await ChildProcessRunner::system()->run(std::move(request));
    }
    QList<ChildProcessRequest> requests;
    // Tests that only inspect the request turn this off.
    bool realRun = true;
};

// Arguments object holding only the command key.
JSONObject command(const QString& text) {
    return {{QStringLiteral("command"), JSONValue(text)}};
}

class RunCommandToolTest : public testing::Test {
protected:
    // CLI execution is on unless a test turns it off. The character's llm.json makes coding the
    // face shown on cards, which the history check later expects.
    RunCommandToolTest() {
        settings.setAllowCLIExecution(true);
        character = makeCharacter(QStringLiteral("Zuv"), {QStringLiteral("happy"), QStringLiteral("coding")});
        writeFile(character->directoryURL() + QStringLiteral("/llm.json"), R"({"defaultCodingFace":"coding"})");
        tool = std::make_unique<RunCommandTool>(&viewModel, &panel, &settings, character, runner);
    }

    // Runs the tool; a card that shows gets `answer` (no card is expected
    // without one).
    AgentToolResult call(const JSONObject& arguments, std::optional<QString> answer = std::nullopt) {
        // Clears what the previous call saw, so a card from an earlier call cannot satisfy this
        // call's check.
        card.reset();
        answers.clear();
        // Acts only when the chat becomes active with a card showing. It copies the card text, its
        // proposed answers and whether the panel took input at that moment.
        const auto connection = QObject::connect(viewModel.chat(), &ChatCardModel::isChatActiveChanged, [&] {
            if (!viewModel.chat()->isChatActive() || !viewModel.chat()->chatCard())
                return;
            card = viewModel.chat()->chatCard()->message;
            answers = viewModel.chat()->chatProposedAnswers();
            wasInteractive = panel.interactive;
            // The answer is deferred with a zero-delay timer, so it is submitted after this slot
            // returns; with no answer given, an empty string is submitted.
            QTimer::singleShot(0, &viewModel,
                               [this, answer] { viewModel.chat()->submitChatAnswer(answer.value_or(QString()), {}); });
        });
        // waitFor runs the event loop until execute finishes, which is what lets the deferred
        // answer be delivered.
        const AgentToolResult result = QCoro::waitFor(tool->execute(arguments));
        // Disconnected here because the lambda captures this call's locals by reference.
        QObject::disconnect(connection);
        EXPECT_EQ(card.has_value(), answer.has_value()) << "a card shows exactly when an answer is expected";
        return result;
    }

    TempHome home;
    AppSettings settings;
    NotchOverlayViewModel viewModel;
    RecordingPanel panel;
    std::shared_ptr<Character> character;
    std::shared_ptr<RecordingRunner> runner = std::make_shared<RecordingRunner>();
    std::unique_ptr<RunCommandTool> tool;
    // card, answers and wasInteractive are set by call only when a card shows.
    std::optional<QString> card;
    QStringList answers;
    bool wasInteractive = false;
};

// The rules.

TEST(RunCommandRulesTest, TrustedPrefixesApproveOnlyPlainWords) {
    // Typed by the user: they match even where "Yes, always" would not offer them.
    const QStringList prefixes = {QStringLiteral("git"), QStringLiteral(" make  test "), QStringLiteral(""),
                                  QStringLiteral("ls -la"), QStringLiteral("sed -n")};
    // Per the cases, a command must begin with a whole prefix, word by word. Runs of spaces or
    // tabs count as one gap, and the prefix's own extra spaces are ignored; gitk does not match
    // git, and make testing does not match make test. Shell operators, substitutions,
    // redirections, quotes, tildes, globs, braces, line breaks and invisible characters all fail
    // the match, while = % , @ + : / . and - pass. An empty command fails too, and the empty
    // prefix never matches anything, as make shows.
    const std::pair<const char*, bool> cases[] = {
        {"git status", true},
        {"git", true},
        {"  git   log  ", true},
        {"git\tlog", true},
        {"gitk", false},
        {"git status; rm -rf ~", false},
        {"git status && rm x", false},
        {"git status | cat", false},
        {"git $(whoami)", false},
        {"git `whoami`", false},
        {"git log > out", false},
        {"git log\nrm x", false},
        {"git log\rx", false},
        {"git 'log'", false},
        {"git ~", false},
        {"git *", false},
        {"git log -n=3 --format=%h,@{u}", false},
        {"git log -n=3 --format=%h,x@y+z:w/v.", true},
        {"make test", true},
        {"make test unit", true},
        {"make testing", false},
        {"make", false},
        {"ls -la /tmp", true},
        {"ls /tmp", false},
        {"ls -la\u202E", false},
        {"sed -n 1p notes.txt", true},
        {"sed -i 1d notes.txt", false},
        {"", false},
    };
    for (const auto& [text, trusted] : cases)
        EXPECT_EQ(RunCommandTool::isCommandTrusted(QString::fromUtf8(text), prefixes), trusted) << text;
    // With no prefixes, nothing is trusted.
    EXPECT_FALSE(RunCommandTool::isCommandTrusted(QStringLiteral("git status"), {}));
}

TEST(RunCommandRulesTest, WhatYesAlwaysWouldTrust) {
    const std::pair<const char*, std::optional<QString>> cases[] = {
        // Programs that only read and show.
        {"ls -la /tmp", QStringLiteral("ls -la")},
        {"ls -la", QStringLiteral("ls -la")},
        {"  ls  ", QStringLiteral("ls")},
        {"cat notes.txt", QStringLiteral("cat notes.txt")},
        {"cat\t-n notes.txt", QStringLiteral("cat -n")},
        {"grep -r TODO src", QStringLiteral("grep -r")},
        {"uname -m", QStringLiteral("uname -m")},
        {"echo hello world", QStringLiteral("echo hello")},
        // Not plain.
        {"ls; rm -rf ~", std::nullopt},
        {"echo $HOME", std::nullopt},
        {"", std::nullopt},
        // Only the programs on the list, named as the PATH finds them.
        {"FOO=1 ls", std::nullopt},
        {"/bin/ls -la", std::nullopt},
        {"./ls -la", std::nullopt},
        {"lsx -la", std::nullopt},
        {"./build.sh release", std::nullopt},
        {"dir/ x", std::nullopt},
        {"git status", std::nullopt},
        {"rm -f x", std::nullopt},
        {"curl example.org", std::nullopt},
        {"python3 script.py", std::nullopt},
        // Whatever runs the rest of its line, listed anywhere or not.
        {"setarch x86_64 uname -m", std::nullopt},
        {"choom -n 0 -- ls", std::nullopt},
        {"uclampset -m 0 ls", std::nullopt},
        {"perf stat ls", std::nullopt},
        {"rbash -c date", std::nullopt},
        {"ip netns exec x ls", std::nullopt},
        {"run-parts /etc/cron.daily", std::nullopt},
        {"apt-get -o APT::Update::Pre-Invoke::=id update", std::nullopt},
        {"dpkg --pre-invoke=id -l", std::nullopt},
        {"catchsegv rm -rf ./build", std::nullopt},
        {"command ls", std::nullopt},
        {"env ls", std::nullopt},
        {"sudo ls", std::nullopt},
        // Reading programs with an option that runs others or writes.
        {"sed -n 1ewhoami /etc/hostname", std::nullopt},
        {"rg --pre id x", std::nullopt},
        {"sort -o out x", std::nullopt},
        {"uniq in.txt out.txt", std::nullopt},
        {"tree -o out", std::nullopt},
        {"file -C -m x", std::nullopt},
        {"xxd -r dump out", std::nullopt},
        {"diff -l a b", std::nullopt},
        {"hostname evil", std::nullopt},
        {"find . -delete", std::nullopt},
        {"less x", std::nullopt},
    };
    for (const auto& [text, prefix] : cases)
        EXPECT_EQ(RunCommandTool::trustablePrefix(QString::fromUtf8(text)), prefix) << text;
}

TEST(RunCommandRulesTest, HiddenCharactersAreShownAsEscapes) {
    // escaped reports whether anything was replaced; a backslash followed by n, typed as two
    // characters, is left alone and does not set it.
    bool escaped = false;
    EXPECT_EQ(RunCommandTool::escapedForDisplay(QStringLiteral("echo \"a\\nb\""), &escaped),
              QStringLiteral("echo \"a\\nb\""));
    EXPECT_FALSE(escaped);
    EXPECT_EQ(RunCommandTool::escapedForDisplay(
                  QStringLiteral("echo ok\nrm -rf ~\t#\r\u202Eevil\u200B\u2066x\u00AD\x1b[2J\u2028"), &escaped),
              QStringLiteral("echo ok\\nrm -rf ~\\t#\\r\\u{202E}evil\\u{200B}\\u{2066}x\\u{AD}\\u{1B}[2J\\u{2028}"));
    EXPECT_TRUE(escaped);
    // Printable non-ASCII characters such as accents and emoji pass through unchanged, and the
    // out-parameter may be left out.
    EXPECT_EQ(RunCommandTool::escapedForDisplay(QStringLiteral("café 😀 ü")), QStringLiteral("café 😀 ü"));
}

// Arguments and settings.

TEST_F(RunCommandToolTest, ArgumentsAndSettingAreCheckedFirst) {
    struct Case {
        const char* name;
        JSONObject arguments;
        QString text;
    };
    // Each case must fail before any card shows; call passes no answer, so a card would fail its
    // check.
    const Case cases[] = {
        {"NoCommand", {}, QStringLiteral("Error: missing required parameter 'command'.")},
        {"CommandNotAString",
         {{QStringLiteral("command"), JSONValue(3)}},
         QStringLiteral("Error: missing required parameter 'command'.")},
        {"RelativeDirectory",
         {{QStringLiteral("command"), JSONValue("ls")}, {QStringLiteral("working_directory"), JSONValue("tmp")}},
         QStringLiteral("Error: working_directory must be an absolute path or start with \"~/\".")},
        {"TildeUser",
         {{QStringLiteral("command"), JSONValue("ls")}, {QStringLiteral("working_directory"), JSONValue("~root")}},
         QStringLiteral("Error: working_directory must be an absolute path or start with \"~/\".")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(call(c.arguments), (AgentToolResult{c.text, true}));
    }
    // The disabled setting is also checked before any card.
    settings.setAllowCLIExecution(false);
    EXPECT_EQ(call(command(QStringLiteral("ls"))),
              (AgentToolResult{QStringLiteral("Error: CLI execution is disabled in settings."), true}));
    // None of the calls above reached the runner.
    EXPECT_TRUE(runner->requests.isEmpty());
}

TEST_F(RunCommandToolTest, DirectoryTimeOutAndEnvironmentOfTheChild) {
    // Only the request is inspected, so nothing runs, and ls is trusted so no card shows.
    runner->realRun = false;
    settings.setCliTrustedPrefixes({QStringLiteral("ls")});
    struct Case {
        JSONValue directory;
        JSONValue timeout;
        QString expectedDirectory;
        std::chrono::milliseconds expectedTimeout;
    };
    // Per the cases, a missing or non-string directory, or ~ alone, means the home directory, and
    // ~/ is expanded under it. timeout_seconds defaults to 30 s and counts only as a whole
    // positive number, with 500 capped at 120 s. Strings, fractions, zero and negatives all fall
    // back to 30 s.
    const Case cases[] = {
        {JSONValue(), JSONValue(), home.path(), 30s},
        {JSONValue("~/work"), JSONValue(500), home.filePath(QStringLiteral("work")), 120s},
        {JSONValue("~"), JSONValue(0), home.path(), 30s},
        {JSONValue("/tmp"), JSONValue(-5), QStringLiteral("/tmp"), 30s},
        {JSONValue(7), JSONValue("10"), home.path(), 30s},
        {JSONValue("/"), JSONValue(1.5), QStringLiteral("/"), 30s},
        {JSONValue("/"), JSONValue(1), QStringLiteral("/"), 1s},
        {JSONValue("/"), JSONValue(120), QStringLiteral("/"), 120s},
    };
    for (const Case& c : cases) {
        JSONObject arguments = command(QStringLiteral("ls"));
        // A null JSONValue in the table means the key is left out.
        if (!c.directory.isNull())
            arguments.emplace(QStringLiteral("working_directory"), c.directory);
        if (!c.timeout.isNull())
            arguments.emplace(QStringLiteral("timeout_seconds"), c.timeout);
        call(arguments);
        const ChildProcessRequest& request = runner->requests.back();
        EXPECT_EQ(request.workingDirectory, c.expectedDirectory);
        EXPECT_EQ(request.timeout, c.expectedTimeout);
        // Every command runs through zsh as a login shell with -c, so the whole text is a single
        // argument and the shell parses it.
        EXPECT_EQ(request.program, QStringLiteral("/bin/zsh"));
        EXPECT_EQ(request.arguments, (QStringList{QStringLiteral("-l"), QStringLiteral("-c"), QStringLiteral("ls")}));
        EXPECT_TRUE(request.environment.contains(QStringLiteral("HOME=") + home.path()));
    }
}

TEST_F(RunCommandToolTest, EmptyPathFallsBackWithoutHomebrew) {
    runner->realRun = false;
    settings.setCliTrustedPrefixes({QStringLiteral("ls")});
    // PATH is emptied only around call and restored right after, so later tests see the usual
    // value.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", "");
    call(command(QStringLiteral("ls")));
    qputenv("PATH", path);
    // With no PATH in the parent, the child gets this fixed list.
    EXPECT_TRUE(runner->requests.back().environment.contains(
        QStringLiteral("PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin")));
}

// The approval card.

TEST_F(RunCommandToolTest, OnlyTheCardsOwnAnswersApprove) {
    struct Case {
        const char* command;
        std::optional<QString> answer;  // none: no card shows
        bool runs;
        QStringList trustedAfter;
    };
    // Per the cases, only the exact approveOnce and approveAlways strings run the command; typed
    // replies, deny and an empty answer do not. approveAlways adds the command's trustable prefix
    // to the settings, and a later match then runs with no card, as echo always now does. For rm
    // there is nothing to trust, so approveAlways is not offered and, submitted anyway, does not
    // run it, while approveOnce still does. The trusted list carries over between cases because
    // one fixture serves them all.
    const Case cases[] = {
        {"echo once", RunCommandTool::approveOnce, true, {}},
        {"echo always", RunCommandTool::approveAlways, true, {QStringLiteral("echo always")}},
        {"echo again",
         RunCommandTool::approveAlways,
         true,
         {QStringLiteral("echo always"), QStringLiteral("echo again")}},
        {"echo always   now", std::nullopt, true, {QStringLiteral("echo always"), QStringLiteral("echo again")}},
        {"echo typed", QStringLiteral("yes"), false, {QStringLiteral("echo always"), QStringLiteral("echo again")}},
        {"echo typed",
         QStringLiteral("YES please"),
         false,
         {QStringLiteral("echo always"), QStringLiteral("echo again")}},
        {"echo typed",
         QStringLiteral("Yes, just this time "),
         false,
         {QStringLiteral("echo always"), QStringLiteral("echo again")}},
        {"echo no", RunCommandTool::deny, false, {QStringLiteral("echo always"), QStringLiteral("echo again")}},
        {"echo dismissed", QString(), false, {QStringLiteral("echo always"), QStringLiteral("echo again")}},
        {"rm -f /nonexistent",
         RunCommandTool::approveAlways,
         false,
         {QStringLiteral("echo always"), QStringLiteral("echo again")}},
        {"rm -f /nonexistent",
         RunCommandTool::approveOnce,
         true,
         {QStringLiteral("echo always"), QStringLiteral("echo again")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.command << " answered "
                                        << c.answer.value_or(QStringLiteral("(no card)")).toStdString());
        const qsizetype runs = runner->requests.size();
        const AgentToolResult result = call(command(QString::fromUtf8(c.command)), c.answer);
        // A case adds a request only when the command was run.
        EXPECT_EQ(runner->requests.size(), runs + (c.runs ? 1 : 0));
        if (!c.runs) {
            EXPECT_EQ(result, (AgentToolResult{QStringLiteral("User denied command execution.")}));
        } else {
            // echo really runs here, so success shows as exit code 0.
            EXPECT_TRUE(result.content.startsWith(QStringLiteral("Exit code: 0"))) << result.content.toStdString();
        }
        EXPECT_EQ(settings.cliTrustedPrefixes(), c.trustedAfter);
    }
}

TEST_F(RunCommandToolTest, CardShowsTheWholeCommandAndWhatItWouldTrust) {
    // A 250-character command is shown in full, and so is the prefix Yes, always would trust,
    // which for echo plus one argument is the whole command.
    const QString longCommand = QStringLiteral("echo ") + QString(245, QLatin1Char('x'));
    call(command(longCommand), RunCommandTool::deny);
    EXPECT_EQ(*card, QStringLiteral("Run this command?\n\n> ") + longCommand +
                         QStringLiteral("\n\nWorking directory: ~\n\n\"Yes, always\" also runs later commands that "
                                        "start with \"echo ") +
                         QString(245, QLatin1Char('x')) + QStringLiteral("\" without asking."));
    EXPECT_EQ(answers, (QStringList{RunCommandTool::approveOnce, RunCommandTool::approveAlways, RunCommandTool::deny}));
    // The panel takes input while the card is up and goes back to click-through once it is
    // answered.
    EXPECT_TRUE(wasInteractive);
    EXPECT_FALSE(panel.interactive) << "click-through again once answered";

    // A line break and a right-to-left override are shown escaped, with a notice, and the card
    // offers no approveAlways answer.
    JSONObject chained = command(QStringLiteral("echo hi\nrm -rf ~ \u202E"));
    chained.emplace(QStringLiteral("working_directory"), JSONValue("/tmp"));
    call(chained, RunCommandTool::deny);
    EXPECT_EQ(*card, QStringLiteral("Run this command?\n\n> echo hi\\nrm -rf ~ \\u{202E}\n\nWorking directory: /tmp\n\n"
                                    "It holds control or invisible characters, shown as \\n, \\t, \\r or \\u{…}."));
    EXPECT_EQ(answers, (QStringList{RunCommandTool::approveOnce, RunCommandTool::deny})) << "nothing to trust";

    // The card and the answer both go to chat history: the card under the character's coding face,
    // and a deny answer as No.
    const QList<HistoryEntry>& history = HistoryStore::shared()->entries();
    ASSERT_GE(history.size(), 2);
    EXPECT_EQ(history.back().message, QStringLiteral("No"));
    EXPECT_EQ(history[history.size() - 2].message, *card);
    EXPECT_EQ(history[history.size() - 2].faceName, QStringLiteral("coding"));
}

TEST_F(RunCommandToolTest, TrustedCommandRunsWithoutACard) {
    settings.setCliTrustedPrefixes({QStringLiteral("echo")});
    // History does not grow, which shows that no card appeared.
    const qsizetype history = HistoryStore::shared()->entries().size();
    EXPECT_EQ(call(command(QStringLiteral("echo trusted"))).content,
              QStringLiteral("Exit code: 0\n\nSTDOUT:\ntrusted\n"));
    EXPECT_EQ(HistoryStore::shared()->entries().size(), history);
    // A trusted prefix does not cover a chained command: the semicolon form still needs a card,
    // which call checks because an answer is passed.
    call(command(QStringLiteral("echo trusted; echo chained")), RunCommandTool::deny);
}

// Real children.

TEST_F(RunCommandToolTest, ResultsOfRealChildren) {
    struct Case {
        const char* name;
        QString command;
        QString text;
    };
    // Per the cases, a non-zero exit is not an error result, and each invalid UTF-8 byte becomes
    // U+FFFD. The shell turns each doubled backslash into one, so printf sees the \xff and \xc3
    // escapes. The random megabytes only have to finish without error, so their text is not
    // checked.
    const Case cases[] = {
        {"Nothing", QStringLiteral("true"), QStringLiteral("Exit code: 0")},
        {"NonZeroIsNoError", QStringLiteral("false"), QStringLiteral("Exit code: 1")},
        {"InvalidUtf8IsReplaced", QStringLiteral("printf ok\\\\xff\\\\xc3"),
         QStringLiteral("Exit code: 0\n\nSTDOUT:\nok\uFFFD\uFFFD")},
        {"MegabytesAreCut", QStringLiteral("head -c 3000000 /dev/urandom"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AgentToolResult result = call(command(c.command), RunCommandTool::approveOnce);
        EXPECT_FALSE(result.isError);
        // An empty expected text means only the error flag is checked.
        if (!c.text.isEmpty()) {
            EXPECT_EQ(result.content, c.text);
        }
    }
    // Three megabytes of zero bytes: stdout is cut to its first 4000 characters, NULs included,
    // followed by a truncation line.
    const AgentToolResult big = call(command(QStringLiteral("head -c 3000000 /dev/zero")), RunCommandTool::approveOnce);
    EXPECT_EQ(big.content,
              QStringLiteral("Exit code: 0\n\nSTDOUT:\n") + QString(4000, QChar(0)) + QStringLiteral("\n…(truncated)"));
}

TEST_F(RunCommandToolTest, ChainedCommandRunsWholeOnceApproved) {
    const AgentToolResult result =
        call(command(QStringLiteral("print -n a && print -n b; print c >&2")), RunCommandTool::approveOnce);
    // The whole chain runs in one shell, so a and b are joined with no newline between them, and
    // stderr is reported in its own section.
    EXPECT_EQ(result.content, QStringLiteral("Exit code: 0\n\nSTDOUT:\nab\n\nSTDERR:\nc\n"));
}

TEST_F(RunCommandToolTest, OutputOfFiveThousandCharactersIsCut) {
    settings.setCliTrustedPrefixes({QStringLiteral("printf")});
    // printf %05000d 7 prints 5000 characters, all zeros but the final 7; only the first 4000 are
    // kept, so the 7 is gone.
    const AgentToolResult result = call(command(QStringLiteral("printf %05000d 7")));
    EXPECT_EQ(result.content, QStringLiteral("Exit code: 0\n\nSTDOUT:\n") + QString(4000, QLatin1Char('0')) +
                                  QStringLiteral("\n…(truncated)"));
}

TEST_F(RunCommandToolTest, TimeOutKillsEvenWhenTermIsIgnored) {
    // The shell ignores TERM, so the time-out has to fall back to KILL. The result reports exit
    // code 9, the KILL signal number, with the limit, and keeps the output printed before the
    // kill.
    JSONObject arguments = command(QStringLiteral("trap '' TERM; print started; sleep 30"));
    arguments.emplace(QStringLiteral("timeout_seconds"), JSONValue(1));
    QElapsedTimer timer;
    timer.start();
    const AgentToolResult result = call(arguments, RunCommandTool::approveOnce);
    // Under 6 s although sleep asks for 30, so the kill did not wait for the sleep to end.
    EXPECT_LT(timer.elapsed(), 6000);
    EXPECT_EQ(result,
              (AgentToolResult{QStringLiteral("Exit code: 9 (killed — exceeded 1s timeout)\n\nSTDOUT:\nstarted\n")}));
}

TEST_F(RunCommandToolTest, PlainTimeOutEndsWithTerm) {
    JSONObject arguments = command(QStringLiteral("sleep 30"));
    arguments.emplace(QStringLiteral("timeout_seconds"), JSONValue(1));
    const AgentToolResult result = call(arguments, RunCommandTool::approveOnce);
    // Without the trap, TERM ends the command and 15, the TERM signal number, is reported; with
    // nothing printed, there is no output section.
    EXPECT_EQ(result.content, QStringLiteral("Exit code: 15 (killed — exceeded 1s timeout)"));
}

TEST_F(RunCommandToolTest, GrandchildHoldingThePipesEndsTheReadsSoon) {
    QElapsedTimer timer;
    timer.start();
    // The backgrounded sleep keeps the output pipes open after the shell exits, yet the call must
    // return well before 30 s. $$ makes the shell print its own pid as the first stdout line.
    const AgentToolResult result = call(command(QStringLiteral("print $$; sleep 30 &")), RunCommandTool::approveOnce);
    EXPECT_LT(timer.elapsed(), 6000);
    EXPECT_TRUE(result.content.startsWith(QStringLiteral("Exit code: 0\n\nSTDOUT:\n")));
    // Section 3 of the newline-split result is that pid. kill with its negative signals every
    // process in the group with that id, which ends the leftover sleep.
    const pid_t group = result.content.section(QLatin1Char('\n'), 3, 3).toInt();
    ASSERT_GT(group, 1);
    ::kill(-group, SIGKILL);
}

TEST_F(RunCommandToolTest, MissingWorkingDirectoryIsALaunchFailure) {
    JSONObject arguments = command(QStringLiteral("ls"));
    arguments.emplace(QStringLiteral("working_directory"), JSONValue("/no/such/folder"));
    // A missing directory is reported as a launch failure carrying the system's error text, and
    // marked as an error, rather than as an exit code.
    EXPECT_EQ(call(arguments, RunCommandTool::approveOnce),
              (AgentToolResult{QStringLiteral("Failed to launch command: No such file or directory"), true}));
}

// The printed text may appear in a log message only together with the command itself, which
// contains it. The finish line gives only lengths: 18 for secret-output-text.
TEST_F(RunCommandToolTest, SystemLogGetsLengthsNeverOutputs) {
    settings.setCliTrustedPrefixes({QStringLiteral("print")});
    LogCapture log;
    call(command(QStringLiteral("print -n secret-output-text")));
    for (const QtMsgType type : {QtDebugMsg, QtInfoMsg, QtWarningMsg, QtCriticalMsg}) {
        for (const QString& message : log.messages(type, QString())) {
            // The command itself is logged; what it printed is not.
            EXPECT_FALSE(message.contains(QStringLiteral("secret-output-text")) &&
                         !message.contains(QStringLiteral("print -n")))
                << message.toStdString();
        }
    }
    EXPECT_TRUE(log.infos(QStringLiteral("AgentBrain"))
                    .contains(QStringLiteral("Command finished — exit 0, stdout 18 bytes, stderr 0 bytes")));
}

// Per the multibyte case, the counts in both lines are user-visible characters, not UTF-8 bytes.
// Past 65536 the count shows as 65536+.
TEST_F(RunCommandToolTest, ExitLineCountsCharacters) {
    const struct {
        const char* name;
        QString command;
        QString systemLine;
        QString appLine;
    } cases[] = {
        // "héllo", a family of three joined into one emoji, "e" with a combining accent: 9 characters, 29 bytes.
        {"multibyte",
         QStringLiteral(
             "print -n 'h\u00E9llo \U0001F468\u200D\U0001F469\u200D\U0001F467 e\u0301'; print -nu2 '\u00FC'"),
         QStringLiteral("Command finished — exit 0, stdout 9 bytes, stderr 1 bytes"),
         QStringLiteral("🖥 Exit 0 — stdout 9B, stderr 1B")},
        {"more than is kept", QStringLiteral("head -c 100000 /dev/zero; exit 3"),
         QStringLiteral("Command finished — exit 3, stdout 65536+ bytes, stderr 0 bytes"),
         QStringLiteral("🖥 Exit 3 — stdout 65536+B, stderr 0B")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The app log is emptied first, so only this call's lines are searched.
        LogStore::shared()->setEntries({});
        LogCapture log;
        // The system log, under the AgentBrain category, and the app's LogStore each get a line,
        // each worded differently.
        call(command(c.command), RunCommandTool::approveOnce);
        EXPECT_TRUE(log.infos(QStringLiteral("AgentBrain")).contains(c.systemLine))
            << log.infos(QStringLiteral("AgentBrain")).join('\n').toStdString();
        QStringList appLines;
        for (const LogEntry& entry : LogStore::shared()->entries())
            appLines.append(entry.message);
        EXPECT_TRUE(appLines.contains(c.appLine)) << appLines.join('\n').toStdString();
    }
}

}  // namespace
