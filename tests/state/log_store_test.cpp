#include "state/log_store.h"

#include <gtest/gtest.h>
#include <QSignalSpy>

namespace {

TEST(LogStoreTest, KeepsTheNewestEntriesInOrder) {
    LogStore store;
    for (int i = 1; i <= LogStore::capacity + 1; ++i)
        store.append(LogEntry::Level::info, QStringLiteral("API"), QString::number(i));

    const QList<LogEntry> entries = store.entries();
    ASSERT_EQ(entries.size(), LogStore::capacity);
    EXPECT_EQ(entries.first().message, QStringLiteral("2"));
    EXPECT_EQ(entries.last().message, QString::number(LogStore::capacity + 1));
}

TEST(LogStoreTest, EntriesHaveTheirOwnIdentityAndFields) {
    LogStore store;
    const QDateTime before = QDateTime::currentDateTime();
    store.append(LogEntry::Level::warning, QStringLiteral("Compose"), QStringLiteral("first"));
    store.append(LogEntry::Level::error, QStringLiteral("Compose"), QStringLiteral("second"));

    const QList<LogEntry> entries = store.entries();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_NE(entries[0].id, entries[1].id);
    EXPECT_EQ(entries[0].message, QStringLiteral("first"));
    EXPECT_EQ(entries[1].level, LogEntry::Level::error);
    EXPECT_EQ(entries[1].category, QStringLiteral("Compose"));
    EXPECT_GE(entries[0].date, before);
    EXPECT_LE(entries[0].date, entries[1].date);
}

TEST(LogStoreTest, CategoriesOutliveTrimmedAndClearedEntries) {
    LogStore store;
    QSignalSpy categoriesChanged(&store, &LogStore::categoriesChanged);
    store.append(LogEntry::Level::info, QStringLiteral("Trigger"), QStringLiteral("old"));
    for (int i = 0; i < LogStore::capacity; ++i)
        store.append(LogEntry::Level::debug, QStringLiteral("Games"), QStringLiteral("filler"));
    EXPECT_EQ(categoriesChanged.count(), 2);

    store.setEntries({});
    EXPECT_TRUE(store.entries().isEmpty());
    EXPECT_EQ(store.categories(), (QSet<QString>{"Trigger", "Games"}));

    store.append(LogEntry::Level::info, QStringLiteral("Games"), QStringLiteral("again"));
    EXPECT_EQ(store.entries().size(), 1);
}

TEST(LogStoreTest, ObserversSeeEveryAppend) {
    LogStore store;
    QSignalSpy entriesChanged(&store, &LogStore::entriesChanged);
    store.append(LogEntry::Level::info, QStringLiteral("API"), QStringLiteral("a"));
    store.append(LogEntry::Level::info, QStringLiteral("API"), QStringLiteral("b"));
    EXPECT_EQ(entriesChanged.count(), 2);
}

TEST(LogStoreTest, SharedIsOneInstance) {
    EXPECT_EQ(LogStore::shared(), LogStore::shared());
}

TEST(LogEntryTest, LevelsAndTimeText) {
    const QList<LogEntry::Level> levels = LogEntry::allLevels();
    QStringList names;
    for (LogEntry::Level level : levels)
        names << LogEntry::levelName(level);
    EXPECT_EQ(names, (QStringList{"DEBUG", "INFO", "WARN", "ERROR"}));

    LogEntry entry;
    entry.date = QDateTime(QDate(2026, 3, 4), QTime(7, 5, 9));
    EXPECT_EQ(entry.timeText(), QStringLiteral("07:05:09"));
    entry.date = QDateTime(QDate(2026, 3, 4), QTime(21, 0, 0)).toUTC();
    EXPECT_EQ(entry.timeText(), QStringLiteral("21:00:00"));
}

}  // namespace
