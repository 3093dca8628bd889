/*
 * Checks LogindLidSwitch against a fake logind manager that exports only a LidClosed property on
 * the test run's private session bus, which SetUp makes the system bus by copying its address. One
 * test serves the fake and expects the switch to read open at first, turn closed once the answer
 * comes, follow each refresh() and emit changed only when the value differs. The other serves
 * nothing and expects an open lid and no signal.
 */
#include "platform/logind_lid_switch.h"

#include "support/wait_until.h"

#include <gtest/gtest.h>
#include <QDBusConnection>
#include <QSignalSpy>
#include <QTest>

namespace {

// logind's manager object as far as the lid goes, served on the test
// session's private bus, which stands in for the system bus here.
class FakeLogind : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
    Q_PROPERTY(bool LidClosed READ lidClosed)
public:
    bool lidClosed() const { return lidClosed_; }
    // Public so a test can flip it before calling refresh(); the bus reads it through lidClosed()
    // on every query.
    bool lidClosed_ = false;
};

class LogindLidSwitchTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QByteArray sessionBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        if (sessionBus.isEmpty())
            GTEST_SKIP() << "needs the private D-Bus session of the test run";
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", sessionBus);
    }

    void serve() {
        QDBusConnection bus = QDBusConnection::sessionBus();
        // ExportAllProperties is what makes LidClosed readable over the bus; the object is in
        // place before the name is taken.
        ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/login1"), &logind,
                                       QDBusConnection::ExportAllProperties));
        ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.login1")));
    }
    void TearDown() override {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterService(QStringLiteral("org.freedesktop.login1"));
        bus.unregisterObject(QStringLiteral("/org/freedesktop/login1"));
    }

    FakeLogind logind;
};

TEST_F(LogindLidSwitchTest, FollowsLogindsLidClosedWithoutWaitingForIt) {
    logind.lidClosed_ = true;
    serve();
    LogindLidSwitch lid;
    QSignalSpy changed(&lid, &LogindLidSwitch::changed);
    EXPECT_FALSE(lid.isClosed()) << "open until logind has answered";
    EXPECT_TRUE(waitUntil([&] { return lid.isClosed(); }, 5000));
    EXPECT_EQ(changed.size(), 1);

    logind.lidClosed_ = false;
    lid.refresh();
    EXPECT_TRUE(waitUntil([&] { return !lid.isClosed(); }, 5000));
    EXPECT_EQ(changed.size(), 2);
    lid.refresh();
    // Gives the second answer time to arrive, so a wrongly emitted signal would be counted.
    QTest::qWait(300);
    EXPECT_EQ(changed.size(), 2) << "the same answer is no change";
}

TEST_F(LogindLidSwitchTest, WithoutLogindTheLidCountsAsOpen) {
    LogindLidSwitch lid;
    QSignalSpy changed(&lid, &LogindLidSwitch::changed);
    QTest::qWait(500);
    EXPECT_FALSE(lid.isClosed());
    EXPECT_EQ(changed.size(), 0);
}

}  // namespace

#include "logind_lid_switch_test.moc"
