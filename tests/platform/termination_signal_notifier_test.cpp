#include "platform/termination_signal_notifier.h"

#include "support/wait_until.h"

#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

namespace {

sighandler_t handlerOf(int signalNumber) {
    struct sigaction action {};
    ::sigaction(signalNumber, nullptr, &action);
    return action.sa_handler;
}

// Started under nohup, the app must outlive its terminal; the actions it
// replaced come back when the notifier goes.
TEST(TerminationSignalNotifierTest, CaughtSignalsArriveAndIgnoredOnesStayIgnored) {
    ::signal(SIGHUP, SIG_IGN);
    {
        TerminationSignalNotifier notifier;
        QList<int> received;
        QObject::connect(&notifier, &TerminationSignalNotifier::terminationRequested,
                         [&](int signalNumber) { received << signalNumber; });
        ::raise(SIGHUP);
        ::raise(SIGTERM);
        ::raise(SIGINT);
        EXPECT_TRUE(waitUntil([&] { return received.size() == 2; }, 5000));
        QTest::qWait(50);
        EXPECT_EQ(received, (QList<int>{SIGTERM, SIGINT}));
        EXPECT_EQ(handlerOf(SIGHUP), SIG_IGN);
    }
    EXPECT_EQ(handlerOf(SIGTERM), SIG_DFL);
    EXPECT_EQ(handlerOf(SIGINT), SIG_DFL);
    EXPECT_EQ(handlerOf(SIGHUP), SIG_IGN);
    ::signal(SIGHUP, SIG_DFL);
}

}  // namespace
