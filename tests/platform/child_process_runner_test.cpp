/*
 * Runs real zsh commands through ChildProcessRunner::system() and checks the outcome: captured and
 * capped output, exit codes and signals, and launch errors. It also checks timeouts that first
 * terminate and then kill the child's process group. Each request gets a fixed environment and
 * working directory, and run blocks on the coroutine with QCoro::waitFor. Group liveness is probed
 * by sending signal 0 to the negative group id. The last test launches a helper program, kills it,
 * and expects the group it started to die as well.
 */
#include "platform/child_process_runner.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

namespace {

using namespace std::chrono_literals;

ChildProcessRequest zsh(const QString& command, std::chrono::milliseconds timeout = 10s) {
    ChildProcessRequest request;
    request.program = QStringLiteral("/bin/zsh");
    // -f skips zsh's startup files, so nothing outside the command can change its output.
    request.arguments = {QStringLiteral("-f"), QStringLiteral("-c"), command};
    request.environment = {QStringLiteral("PATH=/usr/bin:/bin"), QStringLiteral("FOO=bar")};
    request.workingDirectory = QStringLiteral("/");
    request.timeout = timeout;
    return request;
}

ChildProcessResult run(ChildProcessRequest request) {
    return QCoro::waitFor(ChildProcessRunner::system()->run(std::move(request)));
}

bool groupAlive(pid_t pgid) {
    // Signal 0 only checks that the target exists, and a negative id addresses the whole group. A
    // failure other than ESRCH, such as EPERM, still counts as alive, and errno is read only when
    // kill failed.
    return ::kill(-pgid, 0) == 0 || errno != ESRCH;
}

bool waitUntilGone(pid_t pgid, int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    // Polls every 20 ms until the group is gone or the limit passes. A final check follows, so a
    // group that ends on the last tick still counts as gone.
    while (groupAlive(pgid) && timer.elapsed() < milliseconds)
        QThread::msleep(20);
    return !groupAlive(pgid);
}

TEST(ChildProcessRunnerTest, OutputErrorsAndExitCode) {
    const ChildProcessResult result =
        run(zsh(QStringLiteral("print -n out; print -n err >&2; print -r -- $FOO $PWD; exit 3")));
    ASSERT_FALSE(result.launchError);
    EXPECT_EQ(result.outcome.standardOutput, "outbar /\n");
    EXPECT_EQ(result.outcome.standardError, "err");
    EXPECT_EQ(result.outcome.exitCode, 3);
    EXPECT_FALSE(result.outcome.signalled);
    EXPECT_FALSE(result.outcome.timedOut);
}

TEST(ChildProcessRunnerTest, OwnGroupAndNoInput) {
    const ChildProcessResult result =
        run(zsh(QStringLiteral("print $$ $(cut -d' ' -f5 /proc/$$/stat); cat; print done")));
    const QList<QByteArray> words = result.outcome.standardOutput.split('\n').value(0).split(' ');
    ASSERT_EQ(words.size(), 2);
    EXPECT_EQ(words[0], words[1]) << "the shell leads a process group of its own";
    EXPECT_TRUE(result.outcome.standardOutput.endsWith("done\n")) << "standard input is /dev/null";
}

TEST(ChildProcessRunnerTest, MegabytesOnBothPipesAreDrainedAndCut) {
    QElapsedTimer timer;
    timer.start();
    const ChildProcessResult result = run(zsh(
        QStringLiteral("head -c 6000000 /dev/zero | tr '\\0' e >&2 & head -c 8000000 /dev/zero | tr '\\0' o; wait")));
    EXPECT_LT(timer.elapsed(), 8000);
    EXPECT_FALSE(result.outcome.timedOut);
    EXPECT_EQ(result.outcome.exitCode, 0);
    EXPECT_EQ(result.outcome.standardOutput, QByteArray(64 * 1024, 'o'));
    EXPECT_EQ(result.outcome.standardError, QByteArray(64 * 1024, 'e'));
    // Each stream keeps its first 64 KiB and counts the rest: 8,000,000 − 65,536 = 7,934,464 bytes
    // are dropped from standard output. Both pipes must be read together, or a writer blocked on a
    // full pipe would stall past the time limit.
    EXPECT_EQ(result.outcome.droppedOutput, 8000000 - 64 * 1024);
    EXPECT_EQ(result.outcome.droppedError, 6000000 - 64 * 1024);
}

TEST(ChildProcessRunnerTest, BytesComeBackAsWritten) {
    const ChildProcessResult result = run(zsh(QStringLiteral("printf 'a\\xff\\xfe b\\xc3'")));
    EXPECT_EQ(result.outcome.standardOutput, QByteArray("a\xff\xfe b\xc3"));
}

TEST(ChildProcessRunnerTest, GrandchildHoldingThePipesDoesNotHoldTheResult) {
    QElapsedTimer timer;
    timer.start();
    ChildProcessRequest request = zsh(QStringLiteral("print $$; sleep 30 & print started"));
    // The background sleep keeps the pipes open, so end of file never comes. readGrace lets the
    // result return about 1 s after the shell exits, which the elapsed bounds confirm.
    request.readGrace = 1s;
    const ChildProcessResult result = run(request);
    const qint64 elapsed = timer.elapsed();
    EXPECT_GE(elapsed, 900);
    EXPECT_LT(elapsed, 5000);
    EXPECT_FALSE(result.outcome.timedOut);
    EXPECT_EQ(result.outcome.exitCode, 0);
    const QList<QByteArray> lines = result.outcome.standardOutput.split('\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[1], "started");
    const pid_t pgid = lines[0].toInt();
    EXPECT_TRUE(groupAlive(pgid)) << "what it left behind is not ours to end before the app goes";
    ::kill(-pgid, SIGKILL);
}

TEST(ChildProcessRunnerTest, TimeOutSendsTermToTheGroup) {
    QElapsedTimer timer;
    timer.start();
    const ChildProcessResult result =
        run(zsh(QStringLiteral("print $$; print partial; sleep 30 & sleep 30; print never"), 300ms));
    EXPECT_LT(timer.elapsed(), 3000);
    EXPECT_TRUE(result.outcome.timedOut);
    EXPECT_TRUE(result.outcome.signalled);
    EXPECT_EQ(result.outcome.exitCode, SIGTERM);
    EXPECT_TRUE(result.outcome.standardOutput.endsWith("partial\n"));
    EXPECT_TRUE(waitUntilGone(result.outcome.standardOutput.split('\n')[0].toInt(), 2000))
        << "the background sleep went with the group";
}

TEST(ChildProcessRunnerTest, IgnoredTermIsFollowedByKill) {
    QElapsedTimer timer;
    timer.start();
    ChildProcessRequest request = zsh(QStringLiteral("trap '' TERM; print $$; sleep 30; print never"), 300ms);
    // With TERM ignored, KILL follows killGrace after the 300 ms timeout, about 800 ms in all. The
    // lower bound of 750 leaves room for timer slack.
    request.killGrace = 500ms;
    const ChildProcessResult result = run(request);
    const qint64 elapsed = timer.elapsed();
    EXPECT_GE(elapsed, 750);
    EXPECT_LT(elapsed, 4000);
    EXPECT_TRUE(result.outcome.timedOut);
    EXPECT_EQ(result.outcome.exitCode, SIGKILL);
    EXPECT_TRUE(waitUntilGone(result.outcome.standardOutput.trimmed().toInt(), 2000));
}

TEST(ChildProcessRunnerTest, SignalFromElsewhereIsNoTimeOut) {
    const ChildProcessResult result = run(zsh(QStringLiteral("kill -TERM $$; sleep 5")));
    EXPECT_TRUE(result.outcome.signalled);
    EXPECT_EQ(result.outcome.exitCode, SIGTERM);
    // The shell signalled itself, not the runner, so timedOut stays false even though the exit
    // came from SIGTERM.
    EXPECT_FALSE(result.outcome.timedOut);
}

TEST(ChildProcessRunnerTest, LaunchFailures) {
    ChildProcessRequest missingFolder = zsh(QStringLiteral("true"));
    missingFolder.workingDirectory = QStringLiteral("/no/such/folder");
    EXPECT_EQ(run(missingFolder).launchError, QStringLiteral("No such file or directory"));
    ChildProcessRequest missingProgram = zsh(QStringLiteral("true"));
    missingProgram.program = QStringLiteral("/no/such/shell");
    EXPECT_EQ(run(missingProgram).launchError, QStringLiteral("No such file or directory"));
}

TEST(ChildProcessRunnerTest, GroupDiesWithTheApp) {
    QTemporaryDir dir;
    const QString pidFile = dir.filePath(QStringLiteral("pid"));
    QProcess helper;
    helper.start(qEnvironmentVariable("ZUV_BUILD_DIR") + QStringLiteral("/tests/platform/child_process_helper"),
                 {pidFile});
    ASSERT_TRUE(helper.waitForStarted());
    QElapsedTimer timer;
    timer.start();
    pid_t pgid = 0;
    // Polls up to 10 s for the pid file. The helper's shell writes its own pid, which is also its
    // group id, as the own-group test shows.
    while (pgid == 0 && timer.elapsed() < 10000) {
        QThread::msleep(20);
        QFile file(pidFile);
        if (file.open(QIODevice::ReadOnly))
            pgid = file.readAll().trimmed().toInt();
    }
    ASSERT_GT(pgid, 0);
    QThread::msleep(200);
    ASSERT_TRUE(groupAlive(pgid));
    // QProcess::kill sends SIGKILL, so the helper gets no chance to end its children itself. The
    // group must still end within 5 s, and the final kill removes it if that check fails.
    helper.kill();
    helper.waitForFinished();
    EXPECT_TRUE(waitUntilGone(pgid, 5000)) << "the watcher ends the group once the app is gone";
    ::kill(-pgid, SIGKILL);
}

}  // namespace
