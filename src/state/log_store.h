#pragma once

#include "state/log_entry.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

// The in-app log: what the app did, in words for the user. Memory only, the
// newest 500 entries. Main thread only: every appender runs there.
class LogStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<LogEntry> entries READ entries WRITE setEntries NOTIFY entriesChanged)
    Q_PROPERTY(QSet<QString> categories READ categories NOTIFY categoriesChanged)

public:
    static constexpr qsizetype capacity = 500;

    static LogStore* shared();

    explicit LogStore(QObject* parent = nullptr);

    void append(LogEntry::Level level, const QString& category, const QString& message);

    // Oldest first.
    QList<LogEntry> entries() const { return entries_; }
    // The viewer clears the log by assigning an empty list; categories stay.
    void setEntries(const QList<LogEntry>& entries);

    // Every category ever appended in this process, so the viewer's filter
    // keeps its choices after old entries fall away or the log is cleared.
    QSet<QString> categories() const { return categories_; }

signals:
    void entriesChanged();
    void categoriesChanged();

private:
    QList<LogEntry> entries_;
    QSet<QString> categories_;
};
