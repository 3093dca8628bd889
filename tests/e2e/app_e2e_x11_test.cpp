#include "support/app_launcher.h"

#include <QFile>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class RunningApp : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(app.start()) << app.output().constData(); }

    // Keys go to whatever X window has the focus: the panel when a card is
    // interactive.
    void typeKeys(const QString& text) {
        ASSERT_EQ(app.command(QStringLiteral("xdotool"),
                              {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text})
                      .exitCode,
                  0);
    }
    void pressKey(const QString& key) {
        ASSERT_EQ(app.command(QStringLiteral("xdotool"), {QStringLiteral("key"), key}).exitCode, 0);
    }

    static QByteArray finish(QProcess* process, int timeoutMs = 15000) {
        if (!process->waitForFinished(timeoutMs))
            process->kill();
        QByteArray out = process->readAllStandardOutput();
        delete process;
        return out;
    }

    AppLauncher app;
};

TEST_F(RunningApp, NotifyShowsACardAndRecordsIt) {
    const AppLauncher::Run run = app.zuv(
        {QStringLiteral("notify"), QStringLiteral("Build done"), QStringLiteral("--chara"), QStringLiteral("zuv")});
    EXPECT_EQ(run.exitCode, 0) << run.err.constData();
    // The history is saved two seconds after the last message.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            QFile history(app.dataPath(QStringLiteral("history.json")));
            return history.open(QIODevice::ReadOnly) && history.readAll().contains("Build done");
        },
        8000));
}

TEST_F(RunningApp, ListsTheSeededCharacter) {
    const AppLauncher::Run run = app.zuv({QStringLiteral("characters"), QStringLiteral("--json")});
    EXPECT_EQ(run.exitCode, 0) << run.err.constData();
    EXPECT_TRUE(run.out.contains("\"Zuv\"")) << run.out.constData();
}

TEST_F(RunningApp, AskReturnsTheTypedAnswer) {
    QProcess* ask = app.startZuv({QStringLiteral("ask"), QStringLiteral("Deploy?")});
    // The answer field appears once the question has typed itself out.
    QTest::qWait(4000);
    typeKeys(QStringLiteral("ship it"));
    pressKey(QStringLiteral("Return"));
    EXPECT_EQ(finish(ask).trimmed(), QByteArray("ship it"));
}

TEST_F(RunningApp, HotKeyComposeReachesAListener) {
    QProcess* listen = app.startZuv({QStringLiteral("listen")});
    QTest::qWait(500);
    pressKey(QStringLiteral("super+shift+k"));
    QTest::qWait(1000);
    typeKeys(QStringLiteral("hello zuv"));
    pressKey(QStringLiteral("Return"));
    EXPECT_EQ(finish(listen).trimmed(), QByteArray("hello zuv"));
}

TEST_F(RunningApp, HangmanWonByTypedLetters) {
    QProcess* game = app.startZuv(
        {QStringLiteral("game"), QStringLiteral("hangman"), QStringLiteral("--word"), QStringLiteral("CAT")});
    QTest::qWait(3000);
    typeKeys(QStringLiteral("cat"));
    const QByteArray result = finish(game, 20000);
    EXPECT_TRUE(result.contains("CAT")) << result.constData();
}

TEST_F(RunningApp, CollapseAndClearAnswer) {
    for (const QString& command : {QStringLiteral("collapse"), QStringLiteral("clear")}) {
        const AppLauncher::Run run = app.zuv({command});
        EXPECT_EQ(run.exitCode, 0) << command.toStdString() << run.err.constData();
    }
}

TEST_F(RunningApp, SecondLaunchHandsOverAndExits) {
    const AppLauncher::Run second = app.command(AppLauncher::buildPath(QStringLiteral("zuv-notch-ui")), {}, 10000);
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_EQ(app.process().state(), QProcess::Running);
}

TEST(AppLaunch, RunsWithoutTheAPIWhenThePortIsTaken) {
    AppLauncher app;
    QTcpServer squatter;
    ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, app.port()));
    EXPECT_FALSE(app.start(4000));
    EXPECT_EQ(app.process().state(), QProcess::Running);
    EXPECT_TRUE(QTest::qWaitFor([&] { return app.output().contains("[API Server] Failed to start: "); }, 5000))
        << app.output().constData();
}

}  // namespace
