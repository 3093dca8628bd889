/*
 * End-to-end tests that launch the app under X11 through AppLauncher, drive it with the zuv
 * command, xdotool keystrokes and signals, and check exit codes, output, history.json and
 * screenshots. RunningApp starts the app in SetUp. ThinkingApp first writes providers.json
 * pointing at a FakeModelServer and stores its key in the keyring. TalkingApp and GreetingApp add
 * character folders before chaining to it, so every file is in place before the app starts. Model
 * replies are queued before the app asks, and tests follow the agent's turns by the server's
 * request count. Light-pixel counts against an idle shot show whether a card is on screen.
 */
#include "agent/model_replies.h"
#include "platform/keychain_helper.h"
#include "support/app_launcher.h"
#include "support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTcpServer>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

namespace {

class RunningApp : public ::testing::Test {
protected:
    // A failed start prints the app's output.
    void SetUp() override { ASSERT_TRUE(app.start()) << app.output().constData(); }

    // Keys go to whatever X window has the focus: the panel when a card is
    // interactive.
    void typeKeys(const QString& text) {
        // A nonzero xdotool exit fails the test at once.
        ASSERT_EQ(app.command(QStringLiteral("xdotool"),
                              {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text})
                      .exitCode,
                  0);
    }
    void pressKey(const QString& key) {
        ASSERT_EQ(app.command(QStringLiteral("xdotool"), {QStringLiteral("key"), key}).exitCode, 0);
    }

    // Waits up to timeoutMs and kills a process still running, then returns its standard output
    // and deletes it; callers must not touch process afterwards.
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
    EXPECT_TRUE(waitUntil(
        [&] {
            // The 8000 ms wait covers the two-second save delay after the message.
            QFile history(app.dataPath(QStringLiteral("history.json")));
            return history.open(QIODevice::ReadOnly) && history.readAll().contains("Build done");
        },
        8000));
}

TEST_F(RunningApp, ListsTheSeededCharacter) {
    const AppLauncher::Run run = app.zuv({QStringLiteral("characters"), QStringLiteral("--json")});
    EXPECT_EQ(run.exitCode, 0) << run.err.constData();
    // The seeded character's name appears quoted in the JSON output.
    EXPECT_TRUE(run.out.contains("\"Zuv\"")) << run.out.constData();
}

TEST_F(RunningApp, AskReturnsTheTypedAnswer) {
    QProcess* ask = app.startZuv({QStringLiteral("ask"), QStringLiteral("Deploy?")});
    // The answer field appears once the question has typed itself out.
    QTest::qWait(4000);
    typeKeys(QStringLiteral("ship it"));
    pressKey(QStringLiteral("Return"));
    // finish returns what ask printed, which is the typed answer.
    EXPECT_EQ(finish(ask).trimmed(), QByteArray("ship it"));
}

TEST_F(RunningApp, HotKeyComposeReachesAListener) {
    QProcess* listen = app.startZuv({QStringLiteral("listen")});
    // Pauses before the hot key and again before typing, as the ask test waits for its field.
    QTest::qWait(500);
    pressKey(QStringLiteral("super+shift+k"));
    QTest::qWait(1000);
    typeKeys(QStringLiteral("hello zuv"));
    pressKey(QStringLiteral("Return"));
    EXPECT_EQ(finish(listen).trimmed(), QByteArray("hello zuv"));
}

// Held past the auto-repeat delay: no event of the key's press, its repeats
// or its release reaches the compose field, also when Super is let go first
// and K repeats on with Shift alone.
TEST_F(RunningApp, AHeldHotKeyTypesNothingIntoTheComposeCard) {
    const struct {
        const char* name;
        QStringList keys;
    } cases[] = {
        {"released together", {"keydown", "super+shift+k", "sleep", "1.5", "keyup", "super+shift+k"}},
        {"Super first",
         {"keydown", "super+shift+k", "sleep", "1.5", "keyup", "super", "sleep", "0.5", "keyup", "shift+k"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess* listen = app.startZuv({QStringLiteral("listen")});
        QTest::qWait(500);
        ASSERT_EQ(app.command(QStringLiteral("xdotool"), c.keys).exitCode, 0);
        QTest::qWait(500);
        typeKeys(QStringLiteral("after hold"));
        pressKey(QStringLiteral("Return"));
        // Only the text typed after the hold comes back, so the held keys added nothing.
        EXPECT_EQ(finish(listen).trimmed(), QByteArray("after hold"));
    }
}

TEST_F(RunningApp, HangmanWonByTypedLetters) {
    QProcess* game = app.startZuv(
        {QStringLiteral("game"), QStringLiteral("hangman"), QStringLiteral("--word"), QStringLiteral("CAT")});
    // Three seconds before typing; finish then allows 20 s for the win to be printed.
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
    // The second launch exits 0 after handing over, while the first keeps running.
    const AppLauncher::Run second = app.command(AppLauncher::buildPath(QStringLiteral("zuv-notch-ui")), {}, 10000);
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_EQ(app.process().state(), QProcess::Running);
}

// Logout, `systemctl --user stop`, Ctrl+C and a closed terminal: the history
// is saved two seconds after a message, so one sent just before the signal
// reaches the disk only when the quit handlers run.
TEST(AppLaunch, TerminationSignalsEndTheAppAsQuitDoes) {
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signalNumber));
        AppLauncher app;
        ASSERT_TRUE(app.start()) << app.output().constData();
        const QString message = QStringLiteral("Sent just before %1").arg(strsignal(signalNumber));
        const AppLauncher::Run run =
            app.zuv({QStringLiteral("notify"), message, QStringLiteral("--chara"), QStringLiteral("zuv")});
        ASSERT_EQ(run.exitCode, 0) << run.err.constData();
        // Half a second after notify, well inside the two-second save delay, so only the quit
        // handlers can put the message on disk.
        QTest::qWait(500);
        ASSERT_EQ(::kill(pid_t(app.process().processId()), signalNumber), 0);

        ASSERT_TRUE(app.process().waitForFinished(10000)) << app.output().constData();
        // A normal exit with code 0 shows each signal led to an orderly quit, not a death by
        // signal.
        EXPECT_EQ(app.process().exitStatus(), QProcess::NormalExit) << app.output().constData();
        EXPECT_EQ(app.process().exitCode(), 0) << app.output().constData();
        QFile history(app.dataPath(QStringLiteral("history.json")));
        ASSERT_TRUE(history.open(QIODevice::ReadOnly));
        EXPECT_TRUE(history.readAll().contains(message.toUtf8()));
    }
}

// The one provider of the app is a fake model service; its key is in the
// session's keyring.
class ThinkingApp : public RunningApp {
protected:
    void SetUp() override {
        // A fresh id per test gives each run its own keyring account.
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        account = QStringLiteral("provider.%1.apiKey").arg(id);
        ASSERT_TRUE(KeychainHelper::save(account, QStringLiteral("sk-test")));
        const nlohmann::json providers = nlohmann::json::array({{{"id", id.toStdString()},
                                                                 {"name", "Fake"},
                                                                 {"apiBaseURL", server.baseURL().toStdString()},
                                                                 {"apiKeyRef", account.toStdString()},
                                                                 {"providerType", "openAICompatible"}}});
        // providers.json must exist before RunningApp::SetUp starts the app, so it is written
        // first and the base SetUp runs last.
        QDir().mkpath(app.dataPath(QString()));
        QFile file(app.dataPath(QStringLiteral("providers.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(providers.dump()));
        file.close();
        RunningApp::SetUp();
    }
    void TearDown() override { KeychainHelper::remove(account); }

    // Light pixels of card text in the band below the top centre.
    static int textPixels(const QImage& image) {
        // Counts every pixel whose gray level is above 180 of 255.
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += qGray(image.pixel(x, y)) > 180;
        return count;
    }

    static void writeFile(const QString& path, const QByteArray& content) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // The band below the top centre, kept under test-screenshots/ in the build.
    static QImage shoot(const QString& name) {
        QScreen* screen = QGuiApplication::primaryScreen();
        // An 800x400 band centred at the top of the primary screen; on a 1920-wide screen, x runs
        // from 560 to 1360.
        const QImage shot = screen->grabWindow(0, screen->geometry().center().x() - 400, 0, 800, 400).toImage();
        const QString shots = QDir(qEnvironmentVariable("ZUV_BUILD_DIR")).filePath(QStringLiteral("test-screenshots"));
        QDir().mkpath(shots);
        // Saved for inspection; a failed save does not change the result.
        shot.save(QDir(shots).filePath(name));
        return shot;
    }

    bool historyHas(const QString& message) const {
        QFile history(app.dataPath(QStringLiteral("history.json")));
        return history.open(QIODevice::ReadOnly) && history.readAll().contains(message.toUtf8());
    }

    FakeModelServer server;
    QString account;
};

TEST_F(ThinkingApp, HotKeyComposeReachesTheThinkCycleAndItsCardAppears) {
    const QString said = QStringLiteral("Hello! I heard you loud and clear.");
    // First reply calls send_overlay with the card's text; the second, empty reply answers the
    // request that carries the tool result.
    server.enqueue(openAIStream({{{QStringLiteral("c1"), QStringLiteral("send_overlay"),
                                   QStringLiteral(R"({"face":"happy","message":"%1"})").arg(said)}}}));
    server.enqueue(openAIStream({{}, QString()}));
    // Baseline light pixels before any card, to compare with the shot taken once the card is up.
    const int idleText = textPixels(shoot(QStringLiteral("agent_idle.png")));

    pressKey(QStringLiteral("super+shift+k"));
    QTest::qWait(1000);
    typeKeys(QStringLiteral("hello zuv"));
    pressKey(QStringLiteral("Return"));
    ASSERT_TRUE(server.waitForRequests(1, 10000)) << app.output().constData();
    const auto trigger = server.requests().first().json()["messages"].back()["content"];
    // The exact trigger text the compose message produces.
    EXPECT_EQ(trigger, "[SYSTEM TRIGGER: master wants to talk to you directly: hello zuv]\n\nDecide what to do.");

    // The card types its text out; the tool's result goes back once it has.
    ASSERT_TRUE(server.waitForRequests(2, 20000)) << app.output().constData();
    EXPECT_EQ(server.requests()[1].json()["messages"].back()["content"], "Message sent successfully.");
    // More than 200 extra light pixels counts as the card being on screen.
    EXPECT_GT(textPixels(shoot(QStringLiteral("agent_card.png"))), idleText + 200)
        << "the card's name and text are on screen";
    EXPECT_TRUE(waitUntil([&] { return historyHas(said); }, 8000));
}

// Two characters of the user's own, Ada and Zuv, with Zuv's faces and
// accents of their own, talk through the desktop entry's test conversation.
class TalkingApp : public ThinkingApp {
protected:
    void SetUp() override {
        const QDir faces(QDir(qEnvironmentVariable("ZUV_SOURCE_DIR"))
                             .filePath(QStringLiteral("resources/DefaultCharacters/Zuv/faces")));
        // Each character gets a personality, an accent colour and a copy of every bundled Zuv
        // face.
        for (const auto& [name, accent] : {std::pair{"Ada", "#FF6FB5"}, std::pair{"Zuv", "#7FD6FF"}}) {
            const QString folder = app.dataPath(QStringLiteral("characters/") + QString::fromLatin1(name));
            ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/faces")));
            writeFile(folder + QStringLiteral("/personality.md"), "A character.");
            writeFile(folder + QStringLiteral("/accent.txt"), accent);
            for (const QString& face : faces.entryList(QDir::Files))
                ASSERT_TRUE(QFile::copy(faces.filePath(face), folder + QStringLiteral("/faces/") + face));
        }
        ThinkingApp::SetUp();
    }
};

TEST_F(TalkingApp, TestConversationShowsBothCharactersCards) {
    const QString first = QStringLiteral("Zuv! Did you see the sunrise?");
    const QString last = QStringLiteral("I did, Ada. Bye for now!");
    // Three replies, in order: Ada's reply_to, an empty reply, then Zuv's end_conversation.
    server.enqueue(openAIStream({{{QStringLiteral("c1"), QStringLiteral("reply_to"),
                                   QStringLiteral(R"({"face":"happy","message":"%1"})").arg(first)}}}));
    server.enqueue(openAIStream({{}, QString()}));
    server.enqueue(openAIStream({{{QStringLiteral("c2"), QStringLiteral("end_conversation"),
                                   QStringLiteral(R"({"face":"love","message":"%1"})").arg(last)}}}));
    const int idleText = textPixels(shoot(QStringLiteral("conversation_idle.png")));

    const AppLauncher::Run request = app.command(AppLauncher::buildPath(QStringLiteral("zuv-notch-ui")),
                                                 {QStringLiteral("--test-conversation")}, 10000);
    EXPECT_EQ(request.exitCode, 0);
    ASSERT_TRUE(server.waitForRequests(2, 20000)) << app.output().constData();
    // The second request carries the tool result for Ada's message.
    EXPECT_EQ(server.requests()[1].json()["messages"].back()["content"], "Message sent.");
    EXPECT_GT(textPixels(shoot(QStringLiteral("conversation_ada.png"))), idleText + 200);

    ASSERT_TRUE(server.waitForRequests(3, 20000)) << app.output().constData();
    // The third request's first message is Zuv's prompt and quotes Ada's line tagged [Ada].
    const std::string prompt = server.requests()[2].json()["messages"][0]["content"];
    EXPECT_EQ(prompt.rfind("You are Zuv,", 0), 0u);
    EXPECT_NE(prompt.find("[Ada]: " + first.toStdString()), std::string::npos);
    ASSERT_TRUE(waitUntil([&] { return historyHas(last); }, 10000));
    // Gives Zuv's card 1.5 s before the shot.
    QTest::qWait(1500);
    EXPECT_GT(textPixels(shoot(QStringLiteral("conversation_zuv.png"))), idleText + 200);
    EXPECT_TRUE(historyHas(first));
    EXPECT_TRUE(app.output().contains("[Test Conversation] Starting conversation between Ada & Zuv"))
        << app.output().constData();
}

// The only character greets at launch without delay.
class GreetingApp : public ThinkingApp {
protected:
    void SetUp() override {
        const QDir folder(app.dataPath(QStringLiteral("characters/Greeter")));
        ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("faces"))));
        const QString sourceFaces = QDir(qEnvironmentVariable("ZUV_SOURCE_DIR"))
                                        .filePath(QStringLiteral("resources/DefaultCharacters/Zuv/faces/happy.png"));
        ASSERT_TRUE(QFile::copy(sourceFaces, folder.filePath(QStringLiteral("faces/happy.png"))));
        writeFile(folder.filePath(QStringLiteral("personality.md")), "A cheerful greeter.");
        // The greeting is enabled with zero delay, so the first request comes at launch; both
        // replies are queued before the base SetUp starts the app.
        writeFile(folder.filePath(QStringLiteral("triggers.json")),
                  R"({"enabled": true, "startupGreeting": true, "startupGreetingDelay": 0})");
        server.enqueue(openAIStream({{{QStringLiteral("c1"), QStringLiteral("send_overlay"),
                                       QStringLiteral(R"({"face":"happy","message":"%1"})").arg(greeting)}}}));
        server.enqueue(openAIStream({{}, QString()}));
        ThinkingApp::SetUp();
    }

    // Set at construction, so it is ready when SetUp queues the reply.
    const QString greeting = QStringLiteral("Good morning! The coffee is ready.");
};

TEST_F(GreetingApp, ACharacterWithAStartupGreetingSpeaksAtLaunch) {
    ASSERT_TRUE(server.waitForRequests(1, 10000)) << app.output().constData();
    EXPECT_EQ(server.requests().first().json()["messages"].back()["content"],
              "[SYSTEM TRIGGER: app just started — say hello to your user!]\n\nDecide what to do.");
    // The tool's result goes back once the card has typed its text out.
    ASSERT_TRUE(server.waitForRequests(2, 20000)) << app.output().constData();
    // There is no idle shot here, since the greeting may be up from launch, so the check is
    // against a plain 200.
    EXPECT_GT(textPixels(shoot(QStringLiteral("startup_greeting.png"))), 200)
        << "the card's name and text are on screen";
    EXPECT_TRUE(waitUntil([&] { return historyHas(greeting); }, 8000));
}

TEST(AppLaunch, RunsWithoutTheAPIWhenThePortIsTaken) {
    AppLauncher app;
    QTcpServer squatter;
    // Occupies the app's port on localhost before launch.
    ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, app.port()));
    // start gives up within 4 s, yet the app keeps running without its API and logs why.
    EXPECT_FALSE(app.start(4000));
    EXPECT_EQ(app.process().state(), QProcess::Running);
    EXPECT_TRUE(waitUntil([&] { return app.output().contains("[API Server] Failed to start: "); }, 5000))
        << app.output().constData();
}

}  // namespace
