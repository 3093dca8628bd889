/*
 * Drives the migration that gathers the older data folders into the ~/.zuvapp folder, using a
 * temporary home per test and checking file contents, what is left behind and the info lines
 * logged under the "ZuvAppMigration" category. The old ~/.zuv folder moves as a whole, but only
 * while the new folder has no context.md, and entries that would overwrite stay behind.
 * Application-support and app-data files move only when their target is free, and sessions merge
 * entry by entry. A failed move keeps the source for a later launch, and runIfNeeded does its work
 * once per process.
 */
#include "characters/zuv_app_migration.h"

#include "support/log_capture.h"
#include "support/plain_file.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Each test gets a fresh TempHome, and the helpers give paths inside it for the old home, the new
// data folder and the two application folders, which the migration reads as its sources.
class ZuvAppMigrationTest : public ::testing::Test {
protected:
    QString oldHome(const QString& relative = QString()) const { return home.filePath(".zuv/" + relative); }
    QString data(const QString& relative = QString()) const { return home.filePath(".zuvapp/" + relative); }
    QString appSupport(const QString& relative) const { return home.filePath(".local/share/zuv-notch-ui/" + relative); }
    QString appData(const QString& relative) const {
        return home.filePath(".local/share/com.zuvnotch.app/" + relative);
    }

    TempHome home;
};

TEST_F(ZuvAppMigrationTest, WithoutOldFoldersOnlyCreatesTheDataFolder) {
    LogCapture log;
    ZuvAppMigration::run();
    EXPECT_TRUE(QFileInfo(data()).isDir());
    // With nothing to migrate, the data folder is still created, left empty and nothing is logged.
    EXPECT_TRUE(entriesOf(data()).isEmpty());
    EXPECT_TRUE(log.infos("ZuvAppMigration").isEmpty());
}

TEST_F(ZuvAppMigrationTest, OldHomeMovesWholeAndIsRemoved) {
    writeFile(oldHome("context.md"), "me");
    writeFile(oldHome("characters/Zuv/accent.txt"), "#111111");
    writeFile(oldHome("providers.json"), "[]");
    writeFile(oldHome(".hidden"), "h");
    LogCapture log;

    ZuvAppMigration::run();

    EXPECT_FALSE(QFileInfo::exists(oldHome()));
    EXPECT_EQ(entriesOf(data()), QStringList({".hidden", "characters", "context.md", "providers.json"}));
    EXPECT_EQ(readOrMissing(data("characters/Zuv/accent.txt")), "#111111");
    EXPECT_EQ(log.infos("ZuvAppMigration"), QStringList({"Migrated ~/.zuv/ contents → ~/.zuvapp/"}));

    // The first run put context.md into the data folder, so a recreated old home is left untouched
    // on the next run.
    writeFile(oldHome("providers.json"), "newer");
    ZuvAppMigration::run();
    EXPECT_EQ(readOrMissing(oldHome("providers.json")), "newer");
}

TEST_F(ZuvAppMigrationTest, OldHomeIsIgnoredOnceContextArrived) {
    writeFile(oldHome("usage.json"), "old");
    writeFile(data("context.md"), "mine");
    ZuvAppMigration::run();
    EXPECT_EQ(readOrMissing(oldHome("usage.json")), "old");
    EXPECT_FALSE(QFileInfo::exists(data("usage.json")));
}

// Moving is per entry: the clashing history.json stays in the old home with its content, so the
// old folder survives, holding only what could not move.
TEST_F(ZuvAppMigrationTest, OldHomeKeepsWhatWouldOverwrite) {
    writeFile(oldHome("history.json"), "old history");
    writeFile(oldHome("usage.json"), "old usage");
    writeFile(data("history.json"), "current history");

    ZuvAppMigration::run();

    EXPECT_EQ(entriesOf(oldHome()), QStringList({"history.json"}));
    EXPECT_EQ(readOrMissing(oldHome("history.json")), "old history");
    EXPECT_EQ(readOrMissing(data("history.json")), "current history");
    EXPECT_EQ(readOrMissing(data("usage.json")), "old usage");
}

// The target usage.json already exists, so its source stays in app data and no line is logged for
// it. The application-support folder itself is kept even after its contents move. The expected log
// list also fixes the order in which the sources are processed.
TEST_F(ZuvAppMigrationTest, ApplicationSupportFilesMoveWhenTheTargetIsFree) {
    writeFile(appSupport("characters/Amy/accent.txt"), "#222222");
    writeFile(appSupport("providers.json"), "providers");
    writeFile(appData("history.json"), "history");
    writeFile(appData("usage.json"), "usage");
    writeFile(appData("model_pricing.json"), "prices");
    writeFile(data("usage.json"), "current usage");
    LogCapture log;

    ZuvAppMigration::run();

    EXPECT_EQ(readOrMissing(data("characters/Amy/accent.txt")), "#222222");
    EXPECT_EQ(readOrMissing(data("providers.json")), "providers");
    EXPECT_EQ(readOrMissing(data("history.json")), "history");
    EXPECT_EQ(readOrMissing(data("model_pricing.json")), "prices");
    EXPECT_EQ(readOrMissing(data("usage.json")), "current usage");
    EXPECT_EQ(readOrMissing(appData("usage.json")), "usage");
    EXPECT_TRUE(QFileInfo(appSupport("")).isDir());
    EXPECT_EQ(log.infos("ZuvAppMigration"), QStringList({
                                                "Migrated characters/ → ~/.zuvapp/characters/",
                                                "Migrated providers.json → ~/.zuvapp/providers.json",
                                                "Migrated history.json → ~/.zuvapp/history.json",
                                                "Migrated model_pricing.json → ~/.zuvapp/model_pricing.json",
                                            }));
}

// Once the old home has supplied characters/, the application-support characters are not merged in
// and stay where they were.
TEST_F(ZuvAppMigrationTest, CharactersFromTheOldHomeWinOverApplicationSupport) {
    writeFile(oldHome("characters/Zuv/accent.txt"), "home");
    writeFile(appSupport("characters/Amy/accent.txt"), "support");
    ZuvAppMigration::run();
    EXPECT_EQ(entriesOf(data("characters")), QStringList({"Zuv"}));
    EXPECT_EQ(readOrMissing(appSupport("characters/Amy/accent.txt")), "support");
}

// bob.json clashes and stays in the source sessions folder. After it is removed, the next run
// deletes the source folder that is now empty.
TEST_F(ZuvAppMigrationTest, SessionsMergeEntryByEntry) {
    writeFile(appData("sessions/alice.json"), "old alice");
    writeFile(appData("sessions/bob.json"), "old bob");
    writeFile(data("sessions/bob.json"), "new bob");

    ZuvAppMigration::run();

    EXPECT_EQ(readOrMissing(data("sessions/alice.json")), "old alice");
    EXPECT_EQ(readOrMissing(data("sessions/bob.json")), "new bob");
    EXPECT_EQ(entriesOf(appData("sessions")), QStringList({"bob.json"}));

    QFile::remove(appData("sessions/bob.json"));
    ZuvAppMigration::run();
    EXPECT_FALSE(QFileInfo::exists(appData("sessions")));
}

TEST_F(ZuvAppMigrationTest, AFailedMoveLeavesTheSourceForTheNextLaunch) {
    writeFile(appData("history.json"), "history");
    // A file where the data folder should be makes every move fail.
    QDir(data()).removeRecursively();
    // chopped(1) removes the trailing slash, so a plain file takes the data folder's own path and
    // no entry can be moved into it.
    writeFile(data().chopped(1), "in the way");
    LogCapture log;

    ZuvAppMigration::run();

    EXPECT_EQ(readOrMissing(appData("history.json")), "history");
    EXPECT_TRUE(log.infos("ZuvAppMigration").isEmpty());
}

// The second and third calls do nothing, so a file written after the first call stays in app data.
TEST_F(ZuvAppMigrationTest, RunsOncePerProcess) {
    ZuvAppMigration::runIfNeeded();
    writeFile(appData("history.json"), "late");
    ZuvAppMigration::runIfNeeded();
    ZuvAppMigration::runIfNeeded();
    EXPECT_EQ(readOrMissing(appData("history.json")), "late");
    EXPECT_FALSE(QFileInfo::exists(data("history.json")));
}

}  // namespace
