#include "platform/single_instance.h"
#include "platform/file_lock.h"
#include "support/log_capture.h"
#include "support/plain_file.h"
#include "support/wait_until.h"

#include <QLocalServer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <optional>
#include <ostream>

// Found by argument-dependent lookup, so a failure names the role.
static void PrintTo(SingleInstance::Role role, std::ostream* out) {
    constexpr const char* names[] = {"Running", "AnotherRuns", "Unreachable", "Unanswered"};
    *out << names[int(role)];
}

namespace {

// A later launch, on a thread of its own so that a running instance on this
// thread can read its request meanwhile.
class Launch {
public:
    Launch(const QString& socketName, const QString& request, int answerWaitMs = 10000)
        : thread_(QThread::create([this, socketName, request, answerWaitMs] {
              role_ = SingleInstance(socketName, answerWaitMs).listen(request);
              done_ = true;
          })) {
        thread_->start();
    }
    ~Launch() { thread_->wait(); }

    bool done() const { return done_; }
    SingleInstance::Role role() const { return role_; }

private:
    std::atomic<bool> done_ = false;
    std::atomic<SingleInstance::Role> role_ = SingleInstance::Role::Unreachable;
    std::unique_ptr<QThread> thread_;
};

// A socket listening at `path` that nobody reads, as a copy leaves it.
int listeningAt(const QString& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(), name.size());
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 || ::listen(socket, 8) != 0)
        ADD_FAILURE() << "no socket at " << path.toStdString() << ": " << std::strerror(errno);
    return socket;
}

class SingleInstanceTest : public ::testing::Test {
protected:
    QString socketPath(const QString& name = QStringLiteral("app.sock")) const { return folder.filePath(name); }
    QString lockPath() const { return folder.filePath(QStringLiteral("app.lock")); }

    QStringList warnings() const { return log.messages(QtWarningMsg, QStringLiteral("SingleInstance")); }

    QTemporaryDir folder;
    LogCapture log;
};

TEST_F(SingleInstanceTest, TheFirstRunsAndALaterOneHandsItsRequestToIt) {
    SingleInstance running(socketPath());
    ASSERT_EQ(running.listen(QStringLiteral("settings")), SingleInstance::Role::Running);
    QSignalSpy received(&running, &SingleInstance::requestReceived);

    Launch later(socketPath(), QStringLiteral("compose"));
    ASSERT_TRUE(waitUntil([&] { return later.done(); }));
    EXPECT_EQ(later.role(), SingleInstance::Role::AnotherRuns);
    ASSERT_TRUE(waitUntil([&] { return !received.isEmpty(); }));
    EXPECT_EQ(received.last().first().toString(), QStringLiteral("compose"));
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(QLatin1Char('\n')).toStdString();
}

// No other user may connect and hand the running app a request.
TEST_F(SingleInstanceTest, OnlyTheUserMayUseTheSocket) {
    SingleInstance running(socketPath());
    ASSERT_EQ(running.listen(QString()), SingleInstance::Role::Running);
    EXPECT_EQ(QFileInfo(socketPath()).permissions() &
                  ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ReadOwner | QFileDevice::WriteOwner),
              QFileDevice::Permissions());
}

// A crash leaves its socket file behind, with nobody listening on it.
TEST_F(SingleInstanceTest, ASocketLeftByACrashIsTakenOver) {
    ::close(listeningAt(socketPath()));

    SingleInstance running(socketPath());
    EXPECT_EQ(running.listen(QString()), SingleInstance::Role::Running);
    Launch later(socketPath(), QStringLiteral("settings"));
    ASSERT_TRUE(waitUntil([&] { return later.done(); }));
    EXPECT_EQ(later.role(), SingleInstance::Role::AnotherRuns);
}

// Another launch holds the lock and does not listen yet: this one waits for
// it rather than run too, and then hands its request to it.
TEST_F(SingleInstanceTest, ALaunchWaitsForAnElectionUnderWayAndFindsTheWinner) {
    FileLock election(lockPath());
    ASSERT_EQ(election.tryLock(), (std::variant<FileLock::Attempt, QString>(FileLock::Attempt::Taken)));
    Launch later(socketPath(), QStringLiteral("settings"));
    EXPECT_FALSE(waitUntil([&] { return later.done(); }, 500)) << "it elected while the other launch did";
    QLocalServer winner;
    ASSERT_TRUE(winner.listen(socketPath()));
    ASSERT_TRUE(waitUntil([&] { return later.done(); }));
    EXPECT_EQ(later.role(), SingleInstance::Role::AnotherRuns);
}

// The running copy has stopped taking requests and quits: a launch made now
// neither hands its request to it nor runs beside it, and runs once it is
// gone.
TEST_F(SingleInstanceTest, ALaunchWhileTheRunningCopyQuitsRunsOnceItIsGone) {
    std::optional<SingleInstance> quitting(std::in_place, socketPath());
    ASSERT_EQ(quitting->listen(QString()), SingleInstance::Role::Running);
    QSignalSpy received(&*quitting, &SingleInstance::requestReceived);
    quitting->close();

    Launch later(socketPath(), QStringLiteral("settings"));
    EXPECT_FALSE(waitUntil([&] { return later.done(); }, 500)) << "it did not wait for the copy that quits";
    EXPECT_TRUE(received.isEmpty());
    quitting.reset();
    ASSERT_TRUE(waitUntil([&] { return later.done(); }));
    EXPECT_EQ(later.role(), SingleInstance::Role::Running);
}

// The copy reached quits before it reads the request: the kernel resets the
// connection, and the launch waits for the copy to end and then runs.
TEST_F(SingleInstanceTest, ARequestTheRunningCopyNeverReadsIsNotTakenAsHandedOver) {
    const struct {
        const char* name;
        bool accepted;
    } cases[] = {{"it quits before accepting", false}, {"it accepts and quits before reading", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(socketPath());
        std::optional<FileLock> quitting(std::in_place, lockPath());
        ASSERT_EQ(quitting->tryLock(), (std::variant<FileLock::Attempt, QString>(FileLock::Attempt::Taken)));
        const int listener = listeningAt(socketPath());
        Launch later(socketPath(), QStringLiteral("settings"));
        pollfd connection{listener, POLLIN, 0};
        ASSERT_EQ(::poll(&connection, 1, 10000), 1) << "the launch never connected";
        if (c.accepted) {
            const int accepted = ::accept(listener, nullptr, nullptr);
            pollfd request{accepted, POLLIN, 0};
            ASSERT_EQ(::poll(&request, 1, 10000), 1) << "the launch sent nothing";
            ::close(accepted);
        }
        ::close(listener);
        quitting.reset();
        ASSERT_TRUE(waitUntil([&] { return later.done(); }));
        EXPECT_EQ(later.role(), SingleInstance::Role::Running);
    }
}

// A copy that holds the lock but never answers (it could make no socket) is
// left to run alone.
TEST_F(SingleInstanceTest, ALockHolderThatNeverAnswersIsLeftRunningAlone) {
    FileLock holder(lockPath());
    ASSERT_EQ(holder.tryLock(), (std::variant<FileLock::Attempt, QString>(FileLock::Attempt::Taken)));
    Launch later(socketPath(), QStringLiteral("settings"), 300);
    ASSERT_TRUE(waitUntil([&] { return later.done(); }));
    EXPECT_EQ(later.role(), SingleInstance::Role::Unanswered);
    ASSERT_FALSE(warnings().isEmpty());
    EXPECT_TRUE(warnings().last().contains(QLatin1String("took no request"))) << warnings().last().toStdString();
}

// Without the lock the launch still elects, and says what it risks.
TEST_F(SingleInstanceTest, ALockThatCannotBeMadeLeavesTheElectionToTheSocket) {
    ASSERT_TRUE(QFile::link(folder.filePath(QStringLiteral("elsewhere")), lockPath()));
    SingleInstance running(socketPath());
    EXPECT_EQ(running.listen(QString()), SingleInstance::Role::Running);
    ASSERT_FALSE(warnings().isEmpty());
    EXPECT_TRUE(warnings().last().contains(QLatin1String("for want of a lock"))) << warnings().last().toStdString();
    Launch later(socketPath(), QStringLiteral("settings"));
    ASSERT_TRUE(waitUntil([&] { return later.done(); }));
    EXPECT_EQ(later.role(), SingleInstance::Role::AnotherRuns);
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
        EXPECT_EQ(instance.listen(QStringLiteral("settings")), SingleInstance::Role::Unreachable);
        ASSERT_FALSE(warnings().isEmpty());
        EXPECT_TRUE(warnings().last().contains(c.path) && warnings().last().contains(QLatin1String(c.reason)))
            << warnings().last().toStdString();
    }
}

}  // namespace
