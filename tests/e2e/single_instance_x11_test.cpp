#include "support/app_launcher.h"
#include "support/plain_file.h"
#include "support/stop_process.h"
#include "support/wait_until.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// Where no socket can be made, later launches cannot reach the app, but the
// app itself still runs: its API answers and the log says why.
TEST(UnreachableInstance, RunsOnAndLogsWhyWhenNoSocketCanBeMade) {
    const struct {
        const char* name;
        // Prepares the app's environment in its home; the log names `reason`.
        void (*prepare)(AppLauncher& app);
        const char* reason;
    } cases[] = {
        {"a socket path longer than a socket address holds",
         [](AppLauncher& app) {
             const QString runtime = QDir(app.home()).filePath(QString(120, QLatin1Char('r')));
             ASSERT_TRUE(QDir().mkpath(runtime));
             ASSERT_TRUE(QFile::setPermissions(
                 runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
             app.setEnvironmentVariable(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
         },
         "a socket address holds at most 107"},
        // The runtime directory falls back to the temporary one.
        {"plain files in place of the runtime and the temporary folder",
         [](AppLauncher& app) {
             const QString file = QDir(app.home()).filePath(QStringLiteral("not-a-folder"));
             writeFile(file, "a file");
             app.setEnvironmentVariable(QStringLiteral("XDG_RUNTIME_DIR"), file);
             app.setEnvironmentVariable(QStringLiteral("TMPDIR"), file);
         },
         "Not a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppLauncher app;
        ASSERT_NO_FATAL_FAILURE(c.prepare(app));
        EXPECT_TRUE(app.start()) << app.output().constData();
        const auto logged = [&] {
            for (const QByteArray& line : app.output().split('\n'))
                if (line.startsWith("com.zuv-notch-ui.SingleInstance: Later launches cannot reach this one") &&
                    line.contains(c.reason))
                    return true;
            return false;
        };
        EXPECT_TRUE(waitUntil(logged, 5000)) << app.output().constData();
    }
}

// Two launches at the same moment, each asking for a running copy before the
// other listens: a failed ask takes long, as on a busy machine.
class SimultaneousLaunches : public ::testing::Test {
protected:
    void SetUp() override {
        app.setEnvironmentVariable(QStringLiteral("LD_PRELOAD"), QStringLiteral(ZUV_SLOW_LOCAL_CONNECT));
        other.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&other, &QProcess::readyRead, [this] { otherOutput += other.readAll(); });
    }
    void TearDown() override { stopProcess(other); }

    std::string outputs() { return (app.output() + "\n--- the other copy ---\n" + otherOutput).toStdString(); }

    AppLauncher app;
    QProcess other;
    QByteArray otherOutput;
};

// Whichever of the two wins, the other hands its request (a plain launch
// asks for the settings) to it and leaves.
TEST_F(SimultaneousLaunches, OneRunsAndTheOtherHandsItsRequestOver) {
    app.launch();
    app.launchCopy(other);
    QProcess& first = app.process();
    ASSERT_TRUE(waitUntil(
        [&] { return first.state() == QProcess::NotRunning || other.state() == QProcess::NotRunning; }, 20000))
        << "both copies run\n"
        << outputs();

    QProcess& left = first.state() == QProcess::NotRunning ? first : other;
    QProcess& running = &left == &first ? other : first;
    EXPECT_EQ(left.exitStatus(), QProcess::NormalExit) << outputs();
    EXPECT_EQ(left.exitCode(), 0) << outputs();
    ASSERT_TRUE(app.waitUntilServing(running)) << outputs();
    const QString pid = QString::number(running.processId());
    EXPECT_TRUE(readAll(QStringLiteral("/proc/%1/maps").arg(pid)).contains("slow_local_connect"))
        << "the library reached the app";
    EXPECT_TRUE(waitUntil(
        [&] {
            return !app.command(QStringLiteral("xdotool"),
                                {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                                 QStringLiteral("--pid"), pid, QStringLiteral("--name"), QStringLiteral("^Settings$")})
                        .out.trimmed()
                        .isEmpty();
        },
        10000))
        << outputs();
}

// A launch made while the running copy ends waits until that copy is gone,
// its API port with it, and then runs: it neither hands its request to a
// copy that no longer reads nor starts beside one that still holds the port.
TEST(EndingInstance, ALaunchMadeWhileTheAppEndsRunsOnceItIsGone) {
    AppLauncher app;
    app.setEnvironmentVariable(QStringLiteral("LD_PRELOAD"), QStringLiteral(ZUV_SLOW_EXIT));
    ASSERT_TRUE(app.start()) << app.output().constData();
    app.process().terminate();
    ASSERT_TRUE(waitUntil([&] { return app.output().contains("slow_exit: the process is ending"); }, 10000))
        << app.output().constData();

    QProcess next;
    next.setProcessChannelMode(QProcess::MergedChannels);
    QByteArray nextOutput;
    QObject::connect(&next, &QProcess::readyRead, [&] { nextOutput += next.readAll(); });
    app.launchCopy(next);
    EXPECT_TRUE(app.waitUntilServing(next)) << nextOutput.constData();
    EXPECT_EQ(app.process().state(), QProcess::NotRunning);
    EXPECT_EQ(app.process().exitCode(), 0) << app.output().constData();
    stopProcess(next);
}

}  // namespace
