#include "support/app_launcher.h"
#include "support/plain_file.h"
#include "support/wait_until.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// Where no socket can be made, later launches cannot reach the app, but the
// app itself still runs: its API answers and the log says why.
TEST(UnreachableInstance, RunsOnAndLogsWhyWhenNoSocketCanBeMade) {
    const struct {
        const char* name;
        // Prepares the app's environment in its home; the log names `reason`.
        void (*prepare)(AppLauncher& app);
        const char* reason;
    } cases[] = {
        {"a socket path longer than a socket address holds",
         [](AppLauncher& app) {
             const QString runtime = QDir(app.home()).filePath(QString(120, QLatin1Char('r')));
             ASSERT_TRUE(QDir().mkpath(runtime));
             ASSERT_TRUE(QFile::setPermissions(
                 runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
             app.setAppVariable(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
         },
         "a socket address holds at most 107"},
        // The runtime directory falls back to the temporary one.
        {"plain files in place of the runtime and the temporary folder",
         [](AppLauncher& app) {
             const QString file = QDir(app.home()).filePath(QStringLiteral("not-a-folder"));
             writeFile(file, "a file");
             app.setAppVariable(QStringLiteral("XDG_RUNTIME_DIR"), file);
             app.setAppVariable(QStringLiteral("TMPDIR"), file);
         },
         "Not a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppLauncher app;
        ASSERT_NO_FATAL_FAILURE(c.prepare(app));
        EXPECT_TRUE(app.start()) << app.output().constData();
        EXPECT_TRUE(waitUntil(
            [&] {
                return app.output().contains("com.zuv-notch-ui.SingleInstance: ") && app.output().contains(c.reason);
            },
            5000))
            << app.output().constData();
    }
}

}  // namespace
