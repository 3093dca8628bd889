/*
 * Keeps the process-wide log: append stamps each entry with a new UUID and the current time, trims
 * the oldest beyond capacity, and signals categoriesChanged only for a category not seen before.
 */
#include "state/log_store.h"

LogStore* LogStore::shared() {
    // Created on the first call and never deleted or parented, so it lives until the process ends.
    static LogStore* const instance = new LogStore;
    return instance;
}

LogStore::LogStore(QObject* parent) : QObject(parent) {
}

void LogStore::append(LogEntry::Level level, const QString& category, const QString& message) {
    entries_.append(LogEntry{QUuid::createUuid(), QDateTime::currentDateTime(), level, category, message});
    // With 501 entries, remove(0, 1) drops the single oldest one.
    if (entries_.size() > capacity)
        entries_.remove(0, entries_.size() - capacity);
    emit entriesChanged();
    if (categories_.contains(category))
        return;
    categories_.insert(category);
    emit categoriesChanged();
}

void LogStore::setEntries(const QList<LogEntry>& entries) {
    // Neither trims to capacity nor touches categories.
    entries_ = entries;
    emit entriesChanged();
}

#include "moc_log_store.cpp"
