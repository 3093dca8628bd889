#include "support/app_launcher.h"
#include "support/hostile_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Far above what the app needs (a sanitizer build included) and far below
// what reading a link to /dev/zero whole takes.
constexpr qint64 residentLimitKiB = 1536LL * 1024;
// Every file under the data folder that the app reads at launch, at the first
// message or when it lists characters, one of them inside a linked folder.
const char* const dataFiles[] = {
    "providers.json",
    "usage.json",
    "model_pricing.json",
    "history.json",
    "context.md",
    "sessions/Zuv.json",
    "characters/Zuv/personality.md",
    "characters/Zuv/accent.txt",
    "characters/Zuv/memories.md",
    "characters/Zuv/llm.json",
    "characters/Zuv/triggers.json",
    "characters/Zuv/faces/happy.png",
    "characters/Bea/triggers.json",
};

qint64 residentKiB(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

class HostileDataFiles : public ::testing::TestWithParam<HostileFile> {};

}  // namespace

TEST_P(HostileDataFiles, LeaveTheAppAnsweringAndSmall) {
    AppLauncher app;
    // Bea's folder lies elsewhere and is linked in, as users keep them.
    const QString elsewhere = QDir(app.home()).filePath(QStringLiteral("elsewhere/Bea"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(QDir().mkpath(app.dataPath(QStringLiteral("characters"))));
    ASSERT_TRUE(QFile::link(elsewhere, app.dataPath(QStringLiteral("characters/Bea"))));
    for (const char* file : dataFiles)
        makeHostileFile(GetParam(), app.dataPath(QString::fromLatin1(file)));

    ASSERT_TRUE(app.start()) << app.output().constData();
    const AppLauncher::Run notify = app.zuv({QStringLiteral("notify"), QStringLiteral("still here")});
    EXPECT_EQ(notify.exitCode, 0) << notify.err.constData();
    const AppLauncher::Run characters = app.zuv({QStringLiteral("characters"), QStringLiteral("--json")});
    EXPECT_EQ(characters.exitCode, 0) << characters.err.constData();
    EXPECT_TRUE(characters.out.contains("\"Bea\"")) << characters.out.constData();

    EXPECT_TRUE(app.http("GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n").startsWith("HTTP/1.1 200"));
    const qint64 resident = residentKiB(app.process().processId());
    EXPECT_GT(resident, 0);
    EXPECT_LT(resident, residentLimitKiB);
}

INSTANTIATE_TEST_SUITE_P(Kinds, HostileDataFiles,
                         ::testing::Values(HostileFile::fifo, HostileFile::linkToZero, HostileFile::oversized),
                         [](const ::testing::TestParamInfo<HostileFile>& info) { return hostileFileName(info.param); });
