#include "platform/global_hot_key.h"

#include <gtest/gtest.h>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

namespace {

// Drives the virtual X server's keyboard while the event loop keeps running,
// so the key events reach the hot key as they happen.
void xdotool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    ASSERT_TRUE(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 10000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
    // Let the last events arrive.
    QTest::qWait(300);
}

TEST(GlobalHotKey, HoldingTheKeyActivatesOnce) {
    GlobalHotKey hotKey;
    ASSERT_TRUE(hotKey.registerKey());
    QSignalSpy activated(&hotKey, &GlobalHotKey::activated);
    // Held well past the server's auto-repeat delay (660 ms by default).
    xdotool({QStringLiteral("keydown"), QStringLiteral("super+shift+k"), QStringLiteral("sleep"), QStringLiteral("1.5"),
             QStringLiteral("keyup"), QStringLiteral("super+shift+k")});
    EXPECT_EQ(activated.size(), 1);
    xdotool({QStringLiteral("key"), QStringLiteral("super+shift+k")});
    EXPECT_EQ(activated.size(), 2) << "a new press after the release counts again";
}

}  // namespace
