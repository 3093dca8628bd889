#include "support/app_launcher.h"
#include "support/plain_file.h"
#include "support/virtual_display.h"
#include "support/wait_until.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// The real app on an X server of its own, which a test may take away. The
// history is saved two seconds after the last message, so the cards a test
// sends just before the app ends are still only in memory then.
class AppOnItsOwnDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        const std::optional<QString> failure = display.start();
        ASSERT_FALSE(failure) << failure->toStdString();
        app.setDisplay(display.name());
        ASSERT_TRUE(app.start()) << app.output().constData();
    }

    void notify(const QString& message) {
        const AppLauncher::Run run =
            app.zuv({QStringLiteral("notify"), message, QStringLiteral("--chara"), QStringLiteral("zuv")});
        ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    }

    // Waits for the app to end by itself and gives its exit code.
    int exitCode() {
        EXPECT_TRUE(app.process().waitForFinished(10000)) << app.output().constData();
        EXPECT_EQ(app.process().exitStatus(), QProcess::NormalExit) << app.output().constData();
        return app.process().exitCode();
    }

    QByteArray history() const { return readOrMissing(app.dataPath(QStringLiteral("history.json"))); }

    const QStringList messages{QStringLiteral("First of three"), QStringLiteral("Second of three"),
                               QStringLiteral("Third of three")};
    VirtualDisplay display;
    AppLauncher app;
};

// Qt's X11 plugin ends the process with exit(1) when the X server goes away:
// no quit handler runs.
TEST_F(AppOnItsOwnDisplay, CardsShownJustBeforeTheXServerWentAwayAreInTheHistory) {
    for (const QString& message : messages)
        notify(message);
    display.kill();

    EXPECT_EQ(exitCode(), 1) << app.output().constData();
    EXPECT_TRUE(app.output().contains("X11 connection broke")) << app.output().constData();
    for (const QString& message : messages)
        EXPECT_TRUE(history().contains(message.toUtf8())) << history().constData();
}

// A full disk fails the save; once it has room again, a logout still finds
// every card in the history.
TEST_F(AppOnItsOwnDisplay, CardsWhoseSaveFailedAreInTheHistoryAfterATerminationSignal) {
    // The first card makes the history, which reads its file then.
    notify(messages[0]);
    const QString historyPath = app.dataPath(QStringLiteral("history.json"));
    // A folder where the file belongs fails every write, by root too.
    ASSERT_TRUE(QDir().mkpath(historyPath));
    notify(messages[1]);
    notify(messages[2]);
    ASSERT_TRUE(waitUntil([&] { return app.output().contains("Failed to save history to disk"); }, 10000))
        << app.output().constData();
    ASSERT_TRUE(QDir().rmdir(historyPath));
    ASSERT_EQ(::kill(pid_t(app.process().processId()), SIGTERM), 0);

    EXPECT_EQ(exitCode(), 0) << app.output().constData();
    for (const QString& message : messages)
        EXPECT_TRUE(history().contains(message.toUtf8())) << history().constData();
}

}  // namespace
