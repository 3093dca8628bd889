#include "core/pending_save.h"

#include "support/plain_file.h"

#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

Q_LOGGING_CATEGORY(lcPendingSaveTest, "com.zuv-notch-ui.PendingSaveTest")

// A store's write that leaves a mark at `path`.
PendingSave::Write markAt(const QString& path) {
    return [path](QString*) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("saved") == 5;
    };
}

// exit() without a quit is how Qt's X11 plugin ends the app when the X server
// goes away; main() and the stores it made are still alive then, while a
// store already destroyed must not be reached.
TEST(PendingSaveDeathTest, TheEndOfTheProcessWritesWhatTheLivingStoresHavePending) {
    const QTemporaryDir folder;
    const QString kept = folder.filePath(QStringLiteral("kept"));
    const QString gone = folder.filePath(QStringLiteral("gone"));
    const QString clean = folder.filePath(QStringLiteral("clean"));
    EXPECT_EXIT(
        {
            {
                PendingSave destroyed(lcPendingSaveTest, QStringLiteral("gone"), markAt(gone));
                destroyed.markPending();
            }
            PendingSave pending(lcPendingSaveTest, QStringLiteral("kept"), markAt(kept));
            pending.markPending();
            PendingSave saved(lcPendingSaveTest, QStringLiteral("clean"), markAt(clean));
            std::exit(1);
        },
        ::testing::ExitedWithCode(1), "");
    EXPECT_EQ(readOrMissing(kept), "saved");
    EXPECT_EQ(readOrMissing(gone), "<missing>");
    EXPECT_EQ(readOrMissing(clean), "<missing>") << "nothing was pending";
}

}  // namespace
