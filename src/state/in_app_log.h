#pragma once

#include "state/log_entry.h"

#include <QString>

// A file's way into the in-app log: one category, and the level of a call
// that names none. Files keep one as a constant and call it like a function.
class InAppLog {
public:
    explicit InAppLog(QString category, LogEntry::Level level = LogEntry::Level::info);

    void operator()(const QString& message) const;
    void operator()(LogEntry::Level level, const QString& message) const;

private:
    QString category_;
    LogEntry::Level level_;
};
