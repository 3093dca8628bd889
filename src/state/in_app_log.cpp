/*
 * Forwards each message with the stored category to the shared LogStore; the one-argument call
 * uses the level fixed at construction.
 */
#include "state/in_app_log.h"

#include "state/log_store.h"

InAppLog::InAppLog(QString category, LogEntry::Level level) : category_(std::move(category)), level_(level) {
}

void InAppLog::operator()(const QString& message) const {
    (*this)(level_, message);
}

void InAppLog::operator()(LogEntry::Level level, const QString& message) const {
    LogStore::shared()->append(level, category_, message);
}
