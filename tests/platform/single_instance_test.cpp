#include "platform/single_instance.h"
#include "platform/file_lock.h"
#include "support/log_capture.h"
#include "support/plain_file.h"
#include "support/wait_until.h"

#include <QLocalServer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <ostream>
#include <thread>

// Found by argument-dependent lookup, so a failure names the role.
static void PrintTo(SingleInstance::Role role, std::ostream* out) {
    constexpr const char* names[] = {"Running", "AnotherRuns", "Unreachable"};
    *out << names[int(role)];
}

namespace {

class SingleInstanceTest : public ::testing::Test {
protected:
    QString socketPath(const QString& name = QStringLiteral("app.sock")) const { return folder.filePath(name); }

    QStringList warnings() const { return log.messages(QtWarningMsg, QStringLiteral("SingleInstance")); }

    QTemporaryDir folder;
    LogCapture log;
};

TEST_F(SingleInstanceTest, TheFirstRunsAndALaterOneHandsItsRequestToIt) {
    SingleInstance running(socketPath());
    ASSERT_EQ(running.listen(), SingleInstance::Role::Running);
    QSignalSpy received(&running, &SingleInstance::requestReceived);

    SingleInstance later(socketPath());
    EXPECT_EQ(later.listen(), SingleInstance::Role::AnotherRuns);
    ASSERT_TRUE(later.sendToRunning(QStringLiteral("settings")));
    ASSERT_TRUE(waitUntil([&] { return !received.isEmpty(); }));
    EXPECT_EQ(received.last().first().toString(), QStringLiteral("settings"));
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(QLatin1Char('\n')).toStdString();
}

// No other user may connect and hand the running app a request.
TEST_F(SingleInstanceTest, OnlyTheUserMayUseTheSocket) {
    SingleInstance running(socketPath());
    ASSERT_EQ(running.listen(), SingleInstance::Role::Running);
    EXPECT_EQ(QFileInfo(socketPath()).permissions() &
                  ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ReadOwner | QFileDevice::WriteOwner),
              QFileDevice::Permissions());
}

// A crash leaves its socket file behind, with nobody listening on it.
TEST_F(SingleInstanceTest, ASocketLeftByACrashIsTakenOver) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(socketPath());
    std::memcpy(address.sun_path, name.constData(), name.size());
    const int left = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(::bind(left, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    ::close(left);

    SingleInstance running(socketPath());
    EXPECT_EQ(running.listen(), SingleInstance::Role::Running);
    SingleInstance later(socketPath());
    EXPECT_EQ(later.listen(), SingleInstance::Role::AnotherRuns);
}

// Another launch has asked and found nobody, and holds the lock until it
// listens: this one waits for it rather than asking nobody too, and then
// finds it.
TEST_F(SingleInstanceTest, ALaunchWaitsForAnElectionUnderWayAndFindsTheWinner) {
    std::optional<FileLock> election(std::in_place, folder.filePath(QStringLiteral("app.lock")));
    ASSERT_EQ(election->lock(0), std::nullopt);
    std::atomic<bool> elected = false;
    SingleInstance::Role role = SingleInstance::Role::Unreachable;
    std::thread later([&] {
        role = SingleInstance(socketPath()).listen();
        elected = true;
    });
    EXPECT_FALSE(waitUntil([&] { return elected.load(); }, 500)) << "it elected while the other launch did";
    QLocalServer winner;
    EXPECT_TRUE(winner.listen(socketPath()));
    election.reset();
    later.join();
    EXPECT_EQ(role, SingleInstance::Role::AnotherRuns);
}

// Without the lock the launch still elects, and says what it risks.
TEST_F(SingleInstanceTest, ALockThatCannotBeMadeLeavesTheElectionToTheSocket) {
    ASSERT_TRUE(QFile::link(folder.filePath(QStringLiteral("elsewhere")), folder.filePath(QStringLiteral("app.lock"))));
    SingleInstance running(socketPath());
    EXPECT_EQ(running.listen(), SingleInstance::Role::Running);
    ASSERT_FALSE(warnings().isEmpty());
    EXPECT_TRUE(warnings().last().contains(QLatin1String("for want of a lock"))) << warnings().last().toStdString();
    SingleInstance later(socketPath());
    EXPECT_EQ(later.listen(), SingleInstance::Role::AnotherRuns);
}

TEST_F(SingleInstanceTest, WithoutASocketItRunsUnreachableAndSaysWhy) {
    writeFile(folder.filePath(QStringLiteral("file")), "a file");
    const struct {
        const char* name;
        QString path;
        const char* reason;
    } cases[] = {
        {"a path longer than a socket address holds", socketPath(QString(120, QLatin1Char('s'))),
         "a socket address holds at most 107"},
        {"a plain file in place of the folder", folder.filePath(QStringLiteral("file/app.sock")), "Not a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SingleInstance instance(c.path);
        EXPECT_EQ(instance.listen(), SingleInstance::Role::Unreachable);
        EXPECT_FALSE(instance.sendToRunning(QStringLiteral("settings")));
        ASSERT_FALSE(warnings().isEmpty());
        EXPECT_TRUE(warnings().last().contains(c.path) && warnings().last().contains(QLatin1String(c.reason)))
            << warnings().last().toStdString();
    }
}

}  // namespace
