#include "support/app_launcher.h"
#include "support/user_client.h"
#include "support/user_listener.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

constexpr uid_t anotherUser = 65534;
const QByteArray healthRequest = "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

// The app and `zuv` on a machine whose kernel has no handler for socket
// diagnostics (modules that cannot be loaded): a preloaded library answers
// every sock_diag request with "no such socket", as such a kernel does, so
// who holds a socket can only be read from the socket tables.
class WithoutSockDiag : public ::testing::Test {
protected:
    WithoutSockDiag() {
        app.setEnvironmentVariable(QStringLiteral("LD_PRELOAD"), QStringLiteral(ZUV_NO_SOCK_DIAG_LIBRARY));
        // A sanitizer runtime linked as a shared library (GCC's) refuses to
        // start when a preloaded library comes before it.
        app.setEnvironmentVariable(QStringLiteral("ASAN_OPTIONS"),
                                   qEnvironmentVariable("ASAN_OPTIONS") + QStringLiteral(":verify_asan_link_order=0"));
    }

    AppLauncher app;
};

TEST_F(WithoutSockDiag, TheAppServesTheUsersOwnClients) {
    // Starting waits for its own GET /health to answer 200.
    ASSERT_TRUE(app.start()) << app.output().constData();
    const AppLauncher::Run run = app.zuv({QStringLiteral("health")});
    EXPECT_EQ(run.exitCode, 0) << run.err.constData();
}

TEST_F(WithoutSockDiag, TheAppStillClosesAnotherUsersConnections) {
    if (::getuid() != 0)
        GTEST_SKIP() << "a client of another user needs root to switch users";
    ASSERT_TRUE(app.start()) << app.output().constData();
    EXPECT_EQ(exchangeAsUser(anotherUser, app.port(), healthRequest), QByteArray());
    EXPECT_TRUE(exchangeAsUser(::getuid(), app.port(), healthRequest).startsWith("HTTP/1.1 200"));
}

TEST_F(WithoutSockDiag, ZuvStillSendsNothingToAnotherUsersProgram) {
    if (::getuid() != 0)
        GTEST_SKIP() << "a listener of another user needs root to switch users";
    if (ZUV_LINKED_STATICALLY)
        GTEST_SKIP() << "zuv is linked statically here, so no library can be preloaded into it";
    for (const auto accepting : {UserListener::Accepting::late, UserListener::Accepting::atOnce}) {
        SCOPED_TRACE(accepting == UserListener::Accepting::late ? "accepting late" : "accepting at once");
        UserListener stranger(anotherUser, accepting);
        ASSERT_NE(stranger.port(), 0);
        const AppLauncher::Run run =
            app.command(AppLauncher::buildPath(QStringLiteral("zuv")),
                        {QStringLiteral("health"), QStringLiteral("--port"), QString::number(stranger.port())});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains("is held by another user's program (uid 65534)")) << run.err.constData();
        EXPECT_EQ(stranger.bytesReceived(), 0u);
    }
}

}  // namespace
