#include "core/settings_file.h"

#include "core/fail_with.h"

#include <QSettings>

// A QSettings object keeps its first error for the rest of its life, so each
// try syncs through an object of its own: the QSettings objects of one file
// in a process share the changes not yet written, and a failed sync keeps
// them.
bool SettingsFile::sync(const QString& path, QString* error) {
    QSettings file(path, QSettings::IniFormat);
    file.sync();
    if (file.status() == QSettings::NoError)
        return true;
    return failWith(error, QStringLiteral("could not write %1").arg(path));
}
