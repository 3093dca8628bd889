#include "platform/single_instance.h"
#include "support/log_capture.h"
#include "support/plain_file.h"
#include "support/wait_until.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>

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
