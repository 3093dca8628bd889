#pragma once

#include <QDir>
#include <QString>

// The app's private data folder, ~/.zuvapp. HOME is read on every call so a
// changed HOME (tests, sandboxes) is honoured without a restart.
class DataDirectory {
public:
    static QString path();
    static QString filePath(const QString& relative);

    // Creates the data folder (0700) if needed; true when it exists afterwards.
    static bool ensure();

    // Creates `folder` and any missing parents; every level created here is
    // 0700, so private data is never readable by other users on the way in.
    static bool ensureFolder(const QString& folder);

    // Every entry of a listing, hidden and special files too.
    static constexpr QDir::Filters everyEntry = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

    // Something is at `path`, if only a link that points nowhere.
    static bool existsOrDangling(const QString& path);
};
