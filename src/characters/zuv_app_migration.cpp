/*
 * Moves data from older locations into the data directory, once per process. runIfNeeded guards
 * run with a process-wide flag. run makes sure the data directory exists and then makes two
 * passes: first it merges the old ~/.zuv folder entry by entry, then it moves named files and
 * folders out of two folders under the generic data location. Every move is a rename that happens
 * only when nothing exists at the target.
 */
#include "characters/zuv_app_migration.h"

#include "core/data_directory.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcMigration, "com.zuv-notch-ui.ZuvAppMigration")

namespace {

// Set before run starts, so a later call returns at once even when the first migration moved only
// part of the data.
bool hasRun = false;

// A rename: a move within one file system, so a failure leaves the source
// whole instead of half copied.
bool moveIfAbsent(const QString& source, const QString& target) {
    // Leaves both paths untouched when the source is absent or the target is present, as judged by
    // existsOrDangling.
    if (!DataDirectory::existsOrDangling(source) || DataDirectory::existsOrDangling(target))
        return false;
    return QDir().rename(source, target);
}

// Moves each entry of `source` that `target` lacks, then removes `source`
// when nothing is left in it.
void mergeEntries(const QString& source, const QString& target) {
    const QDir sourceDir(source);
    // Each entry moves on its own, so an entry the target already has stays in the source and
    // keeps the source folder from being removed.
    for (const QString& name : sourceDir.entryList(DataDirectory::everyEntry))
        moveIfAbsent(sourceDir.filePath(name), QDir(target).filePath(name));
    // rmdir refuses a folder that still holds something.
    QDir().rmdir(source);
}

void migrateOldHome(const QString& home, const QString& dataDirectory) {
    const QString oldHome = QDir(home).filePath(QStringLiteral(".zuv"));
    // A context.md in the new folder is taken as a sign that the data already lives there, and the
    // old home is then left alone.
    if (!QFileInfo(oldHome).isDir() ||
        DataDirectory::existsOrDangling(QDir(dataDirectory).filePath(QStringLiteral("context.md"))))
        return;
    mergeEntries(oldHome, dataDirectory);
    qCInfo(lcMigration).noquote() << QStringLiteral("Migrated ~/.zuv/ contents → ~/.zuvapp/");
}

void moveAndLog(const QString& source, const QString& target, const QString& line) {
    if (moveIfAbsent(source, target))
        qCInfo(lcMigration).noquote() << line;
}

void migrateApplicationSupport(const QString& dataDirectory) {
    const QString support = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // With no generic data location there is no base for the old paths, so this pass is skipped.
    if (support.isEmpty())
        return;
    const QDir app(QDir(support).filePath(QStringLiteral("zuv-notch-ui")));
    const QDir appData(QDir(support).filePath(QStringLiteral("com.zuvnotch.app")));
    const QDir data(dataDirectory);
    moveAndLog(app.filePath(QStringLiteral("characters")), data.filePath(QStringLiteral("characters")),
               QStringLiteral("Migrated characters/ → ~/.zuvapp/characters/"));
    moveAndLog(app.filePath(QStringLiteral("providers.json")), data.filePath(QStringLiteral("providers.json")),
               QStringLiteral("Migrated providers.json → ~/.zuvapp/providers.json"));
    moveAndLog(appData.filePath(QStringLiteral("history.json")), data.filePath(QStringLiteral("history.json")),
               QStringLiteral("Migrated history.json → ~/.zuvapp/history.json"));
    const QString oldSessions = appData.filePath(QStringLiteral("sessions"));
    // Sessions are merged entry by entry into a folder created first, so sessions already in the
    // new folder stay and only missing ones arrive; the log line is written even when nothing
    // moved.
    if (QFileInfo(oldSessions).isDir()) {
        const QString sessions = data.filePath(QStringLiteral("sessions"));
        DataDirectory::ensureFolder(sessions);
        mergeEntries(oldSessions, sessions);
        qCInfo(lcMigration).noquote() << QStringLiteral("Migrated sessions/ → ~/.zuvapp/sessions/");
    }
    moveAndLog(appData.filePath(QStringLiteral("usage.json")), data.filePath(QStringLiteral("usage.json")),
               QStringLiteral("Migrated usage.json → ~/.zuvapp/usage.json"));
    moveAndLog(appData.filePath(QStringLiteral("model_pricing.json")),
               data.filePath(QStringLiteral("model_pricing.json")),
               QStringLiteral("Migrated model_pricing.json → ~/.zuvapp/model_pricing.json"));
}

}  // namespace

void ZuvAppMigration::runIfNeeded() {
    if (hasRun)
        return;
    hasRun = true;
    run();
}

void ZuvAppMigration::run() {
    const QString dataDirectory = DataDirectory::path();
    DataDirectory::ensure();
    // The data directory's parent serves as the home folder, so ~/.zuv is looked for beside the
    // data directory.
    migrateOldHome(QFileInfo(dataDirectory).path(), dataDirectory);
    migrateApplicationSupport(dataDirectory);
}
