#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

// One line of the in-app log that the user sees in the live log viewer.
struct LogEntry {
    enum class Level { debug, info, warning, error };

    // Every level in declaration order, for the viewer's filter.
    static QList<Level> allLevels();
    // "DEBUG", "INFO", "WARN" or "ERROR".
    static QString levelName(Level level);

    QUuid id;
    QDateTime date;
    Level level = Level::info;
    QString category;
    QString message;

    // The entry's local wall-clock time as "HH:mm:ss", without a date.
    QString timeText() const;
};
