#pragma once

#include <QString>

// An INI file written through QSettings.
class SettingsFile {
public:
    // Writes what the QSettings objects of this process hold for the file at
    // `path` and have not written yet. On failure returns false and, when
    // given, fills `error`; the changes stay with them for the next try.
    static bool sync(const QString& path, QString* error = nullptr);
};
