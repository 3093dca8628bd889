/*
 * Maps log levels to their display names and formats an entry's time for the viewer.
 */
#include "state/log_entry.h"

QList<LogEntry::Level> LogEntry::allLevels() {
    return {Level::debug, Level::info, Level::warning, Level::error};
}

// Error breaks out of the switch to the final return, so an out-of-range level value also reads as
// ERROR.
QString LogEntry::levelName(Level level) {
    switch (level) {
        case Level::debug:
            return QStringLiteral("DEBUG");
        case Level::info:
            return QStringLiteral("INFO");
        case Level::warning:
            return QStringLiteral("WARN");
        case Level::error:
            break;
    }
    return QStringLiteral("ERROR");
}

QString LogEntry::timeText() const {
    return date.toLocalTime().toString(QStringLiteral("HH:mm:ss"));
}
