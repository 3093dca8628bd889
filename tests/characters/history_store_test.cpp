/*
 * Tests HistoryStore, which keeps chat entries in memory up to maxEntries and writes them as a
 * JSON array after a save delay, by an optional deadline, or at once on flush.
 * recordCharacterMessage and recordUserMessage add entries, and each emits entriesChanged.
 * Construction loads any existing file, skips bad entries, and keeps a history.json.corrupt-* copy
 * of a file that was not fully usable. Tests write raw files with writeHistory, read results
 * through savedHistory, and force write failures with FileSizeLimit or BlockedFolder.
 */
#include "characters/history_store.h"

#include "characters/file_size_limit.h"
#include "core/json.h"
#include "support/blocked_folder.h"
#include "support/log_capture.h"
#include "support/save_recovery.h"
#include "support/temp_home.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <optional>
#include <set>

using namespace std::chrono_literals;
using nlohmann::json;

namespace {

// Builds one entry in file format with a fresh upper-case UUID without braces, so every call has a
// distinct id. The message "message n" lets tests tell which entries survived. Passing another
// type tests how other or unknown types load.
json entryObject(int n, const char* type = "characterMessage") {
    return {{"id", QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()},
            {"date", "2025-03-01T08:15:30Z"},
            {"senderName", "Zuv"},
            {"accentColorHex", "#7FD6FF"},
            {"message", "message " + std::to_string(n)},
            {"type", type}};
}

// Each test gets its own TempHome, with history.json inside its .zuvapp folder.
class HistoryStoreTest : public ::testing::Test {
protected:
    QString historyPath() const { return home.filePath(QStringLiteral(".zuvapp/history.json")); }

    // Writes raw bytes as history.json, creating .zuvapp first. An ASSERT inside this void helper
    // ends only the helper, not the calling test.
    void writeHistory(const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(historyPath()).path());
        QFile file(historyPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Returns JSON null when the file is missing or does not parse. Callers can then test
    // is_array, or rely on null having size 0.
    json savedHistory() const {
        QFile file(historyPath());
        if (!file.open(QIODevice::ReadOnly))
            return nullptr;
        return parseJson(file.readAll()).value_or(nullptr);
    }

    // Lists the kept-aside copies by the history.json.corrupt-* pattern, counting files only.
    QStringList corruptCopies() const {
        return QDir(QFileInfo(historyPath()).path()).entryList({"history.json.corrupt-*"}, QDir::Files);
    }

    TempHome home;
};

// The 10 s delay keeps timed saves out of the test. Character messages keep their text untrimmed.
// User messages get sender "You", accent #FFFFFF and no face. Each record emits entriesChanged
// once and stamps a date at or after the start.
TEST_F(HistoryStoreTest, RecordsBothKindsOfEntry) {
    HistoryStore store(historyPath(), 10s);
    QSignalSpy changed(&store, &HistoryStore::entriesChanged);
    const QDateTime before = QDateTime::currentDateTimeUtc();

    store.recordCharacterMessage("Zuv", "#7FD6FF", "  hi  ", QStringLiteral("Happy"));
    store.recordUserMessage("hello");

    ASSERT_EQ(store.entries().size(), 2);
    const HistoryEntry& said = store.entries().at(0);
    EXPECT_EQ(said.senderName, "Zuv");
    EXPECT_EQ(said.accentColorHex, "#7FD6FF");
    EXPECT_EQ(said.message, "  hi  ");
    EXPECT_EQ(said.type, HistoryEntry::EntryType::characterMessage);
    EXPECT_EQ(said.faceName, QStringLiteral("Happy"));
    EXPECT_GE(said.date, before);
    const HistoryEntry& answered = store.entries().at(1);
    EXPECT_EQ(answered.senderName, "You");
    EXPECT_EQ(answered.accentColorHex, "#FFFFFF");
    EXPECT_EQ(answered.type, HistoryEntry::EntryType::userMessage);
    EXPECT_EQ(answered.faceName, std::nullopt);
    EXPECT_NE(said.id, answered.id);
    EXPECT_EQ(changed.count(), 2);
}

// Records maxEntries + 1 messages, so the oldest ("0") is dropped: the first left is "1" and the
// last is maxEntries as text.
TEST_F(HistoryStoreTest, KeepsTheNewestEntries) {
    HistoryStore store(historyPath(), 10s);
    for (int n = 0; n <= HistoryStore::maxEntries; ++n)
        store.recordUserMessage(QString::number(n));
    ASSERT_EQ(store.entries().size(), HistoryStore::maxEntries);
    EXPECT_EQ(store.entries().first().message, "1");
    EXPECT_EQ(store.entries().last().message, QString::number(HistoryStore::maxEntries));
}

// With a 1000 ms delay and records 100 ms apart, no file may exist after any record. One save then
// follows the last record, holds all three messages, and gives group and others no permission
// bits.
TEST_F(HistoryStoreTest, ABurstIsWrittenOnceAfterItsLastRecord) {
    HistoryStore store(historyPath(), 1000ms);
    for (const char* message : {"one", "two", "three"}) {
        EXPECT_FALSE(QFileInfo::exists(historyPath()));
        store.recordUserMessage(QString::fromLatin1(message));
        QTest::qWait(100);
    }
    EXPECT_FALSE(QFileInfo::exists(historyPath()));
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(historyPath()); }, 5000));
    const json saved = savedHistory();
    ASSERT_TRUE(saved.is_array());
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_EQ(saved[2]["message"], "three");
    EXPECT_EQ(QFileInfo(historyPath()).permissions() & 0x0077, 0);
}

TEST_F(HistoryStoreTest, SteadyMessagesAreSavedByTheDeadline) {
    // The 300 ms delay and 1000 ms deadline are set here. The first save must come before 2000 ms.
    // At least two different saved sizes must be seen, so a save must also happen after the first
    // one while records continue.
    HistoryStore store(historyPath(), 300ms, 1000ms);
    QElapsedTimer clock;
    clock.start();
    std::set<std::size_t> savedCounts;
    std::optional<qint64> firstSave;
    // Each message comes before the save delay runs out, so only the deadline
    // can write the file while they keep coming.
    while (clock.elapsed() < 2500) {
        store.recordUserMessage(QStringLiteral("tick"));
        QTest::qWait(100);
        const json saved = savedHistory();
        // A missing or unparsable file reads as null and is skipped; the loop still ends on the
        // clock.
        if (!saved.is_array())
            continue;
        savedCounts.insert(saved.size());
        if (!firstSave)
            firstSave = clock.elapsed();
    }
    ASSERT_TRUE(firstSave.has_value()) << "nothing saved while messages kept coming";
    EXPECT_LT(*firstSave, 2000);
    EXPECT_GE(savedCounts.size(), 2u) << "saved once, then never again while messages kept coming";
}

// Flush with nothing recorded writes no file. After a record, flush writes at once despite the 10
// s delay.
TEST_F(HistoryStoreTest, FlushWritesThePendingSaveAtOnce) {
    HistoryStore store(historyPath(), 10s);
    store.flush();
    EXPECT_FALSE(QFileInfo::exists(historyPath()));
    store.recordUserMessage("bye");
    store.flush();
    EXPECT_EQ(savedHistory().size(), 1u);
}

// clear empties the entries and deletes the existing file. It also cancels the pending save: after
// waiting past both the 200 ms delay and the 300 ms deadline, still no file exists.
TEST_F(HistoryStoreTest, ClearDeletesTheFileAndCancelsTheSave) {
    writeHistory(json::array({entryObject(1)}).dump().c_str());
    HistoryStore store(historyPath(), 200ms, 300ms);
    store.recordUserMessage("soon gone");

    store.clear();

    EXPECT_TRUE(store.entries().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(historyPath()));
    QTest::qWait(400);
    EXPECT_FALSE(QFileInfo::exists(historyPath()));
}

// Loading accepts fractional seconds and a null faceName. Saving writes whole seconds, so the 700
// ms is dropped, and leaves out faceName when it is absent. Loaded ids are kept. New ids are
// written upper-case and parse back through QUuid::fromString to the stored id.
TEST_F(HistoryStoreTest, FileFormatRoundTrips) {
    json file = json::array({entryObject(1), entryObject(2, "system"), entryObject(3, "userMessage")});
    file[0]["faceName"] = "happy";
    file[0]["date"] = "2025-03-01T08:15:30.700Z";
    file[1]["faceName"] = nullptr;
    writeHistory(file.dump().c_str());

    HistoryStore store(historyPath(), 10s);
    ASSERT_EQ(store.entries().size(), 3);
    EXPECT_EQ(store.entries()[0].faceName, QStringLiteral("happy"));
    EXPECT_EQ(store.entries()[1].faceName, std::nullopt);
    EXPECT_EQ(store.entries()[1].type, HistoryEntry::EntryType::system);
    store.recordCharacterMessage("alice", "#000000", "new", std::nullopt);
    store.flush();

    const json saved = savedHistory();
    ASSERT_EQ(saved.size(), 4u);
    EXPECT_EQ(saved[0]["faceName"], "happy");
    EXPECT_EQ(saved[0]["date"], "2025-03-01T08:15:30Z");
    EXPECT_EQ(saved[0]["id"], file[0]["id"]);
    EXPECT_FALSE(saved[1].contains("faceName"));
    EXPECT_FALSE(saved[3].contains("faceName"));
    EXPECT_EQ(saved[1]["type"], "system");
    const std::string id = saved[3]["id"];
    EXPECT_EQ(QString::fromStdString(id), QString::fromStdString(id).toUpper());
    EXPECT_EQ(QUuid::fromString(QString::fromStdString(id)), store.entries()[3].id);
    EXPECT_EQ(saved[3]["type"], "characterMessage");
}

// 2500 entries load as the newest 2000: the first 500 are dropped, so the list starts at "message
// 500", and one info line gives the count.
TEST_F(HistoryStoreTest, LoadsTheNewestEntriesOfALongFile) {
    json file = json::array();
    for (int n = 0; n < 2500; ++n)
        file.push_back(entryObject(n));
    writeHistory(file.dump().c_str());
    LogCapture log;

    HistoryStore store(historyPath(), 10s);

    ASSERT_EQ(store.entries().size(), 2000);
    EXPECT_EQ(store.entries().first().message, "message 500");
    EXPECT_TRUE(log.infos("HistoryStore").contains("Loaded 2000 history entries from disk."));
}

// An unknown type, a missing key, an unparsable date, a bad id or a non-object each drop only that
// entry, and the two good entries keep their order. The single corrupt copy equals the file as
// written, so the skipped entries are not lost.
TEST_F(HistoryStoreTest, BadEntriesAreSkippedAndTheFileKeptAside) {
    json file = json::array({entryObject(1), entryObject(2, "shout"), entryObject(3)});
    json missingKey = entryObject(4);
    missingKey.erase("senderName");
    json badDate = entryObject(5);
    badDate["date"] = "yesterday";
    json badId = entryObject(6);
    badId["id"] = "not-a-uuid";
    file.push_back(missingKey);
    file.push_back(badDate);
    file.push_back(badId);
    file.push_back("not an object");
    writeHistory(file.dump().c_str());

    HistoryStore store(historyPath(), 10s);

    ASSERT_EQ(store.entries().size(), 2);
    EXPECT_EQ(store.entries()[0].message, "message 1");
    EXPECT_EQ(store.entries()[1].message, "message 3");
    const QStringList copies = corruptCopies();
    ASSERT_EQ(copies.size(), 1);
    QFile copy(QFileInfo(historyPath()).path() + "/" + copies.first());
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(parseJson(copy.readAll()).value_or(nullptr), file);
}

// Text that is not JSON, or JSON that is not an array, leaves the store empty, logs one error and
// keeps one copy. A later save writes a fresh file without adding another copy. Wiping .zuvapp per
// case stops copies from the first case being counted in the second.
TEST_F(HistoryStoreTest, AnUnreadableFileStartsEmptyAndIsKeptAside) {
    const struct {
        const char* label;
        QByteArray bytes;
    } cases[] = {
        {"not JSON", "[{\"id\": "},
        {"not a list", R"({"entries": []})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QDir(home.filePath(".zuvapp")).removeRecursively();
        writeHistory(c.bytes);
        LogCapture log;

        HistoryStore store(historyPath(), 10s);

        EXPECT_TRUE(store.entries().isEmpty());
        const QStringList errors = log.errors("HistoryStore");
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].startsWith("Failed to load history from disk: "));
        EXPECT_EQ(corruptCopies().size(), 1);
        store.recordUserMessage("fresh");
        store.flush();
        EXPECT_EQ(savedHistory().size(), 1u);
        EXPECT_EQ(corruptCopies().size(), 1);
    }
}

// FileSizeLimit(1) makes the flush inside the block fail and is undone when the block ends. The
// failed flush leaves no history file and keeps the entry. The next flush writes both entries.
TEST_F(HistoryStoreTest, AFailedSaveKeepsTheEntriesForTheNextTry) {
    HistoryStore store(historyPath(), 10s);
    store.recordUserMessage("kept");
    LogCapture log;
    {
        FileSizeLimit limit(1);
        store.flush();
    }
    EXPECT_FALSE(QFileInfo::exists(historyPath()));
    const QStringList errors = log.errors("HistoryStore");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith("Failed to save history to disk: "));
    EXPECT_EQ(store.entries().size(), 1);

    store.recordUserMessage("again");
    store.flush();
    EXPECT_EQ(savedHistory().size(), 2u);
}

// Runs the recovery test once for each SaveRecovery value.
class HistoryAfterAFailedSave : public HistoryStoreTest, public ::testing::WithParamInterface<SaveRecovery> {};

// A full or read-only disk: the messages stay in memory, the log says so once
// however many tries fail, and they reach the disk without another message.
TEST_P(HistoryAfterAFailedSave, MessagesReachTheDiskOnceItTakesWrites) {
    // In the retry case a 100 ms delay lets the store save, and fail, on its own. In the quit case
    // the 10 s delay keeps any timed save out of the test.
    const bool byRetry = GetParam() == SaveRecovery::retry;
    // A failed save is first tried again after the save delay.
    HistoryStore store(historyPath(), byRetry ? 100ms : 10s);
    LogCapture log;
    BlockedFolder blocked(home.filePath(".zuvapp"));
    for (const char* message : {"one", "two", "three"})
        store.recordUserMessage(QString::fromLatin1(message));
    if (byRetry)
        ASSERT_TRUE(waitUntil([&] { return !log.errors("HistoryStore").isEmpty(); }, 5000));
    // Both further flushes fail, yet the log must still hold exactly one error.
    store.flush();
    store.flush();
    const QStringList errors = log.errors("HistoryStore");
    EXPECT_EQ(errors.size(), 1) << errors.join('\n').toStdString();
    EXPECT_TRUE(errors.value(0).startsWith("Failed to save history to disk: ")) << errors.value(0).toStdString();

    blocked.release();
    // recoverSave gets the mode and a check that all three messages are on disk. After that, an
    // info line must report that saving worked again.
    ASSERT_TRUE(recoverSave(GetParam(), [&] { return savedHistory().size() == 3; })) << savedHistory().dump();
    EXPECT_EQ(savedHistory()[2]["message"], "three");
    EXPECT_TRUE(log.infos("HistoryStore").join('\n').contains("Saved history to disk again after "))
        << log.infos("HistoryStore").join('\n').toStdString();
}

// Names each instance with saveRecoveryName, so both show as separate tests.
INSTANTIATE_TEST_SUITE_P(Recoveries, HistoryAfterAFailedSave,
                         ::testing::Values(SaveRecovery::retry, SaveRecovery::quit),
                         [](const auto& info) { return saveRecoveryName(info.param); });

// characterNames lists each character sender once and leaves out user messages. "Zuv" sorts before
// "alice" because upper-case letters have lower code points.
TEST_F(HistoryStoreTest, CharacterNamesAreDistinctSendersInCodePointOrder) {
    HistoryStore store(historyPath(), 10s);
    EXPECT_TRUE(store.characterNames().isEmpty());
    store.recordCharacterMessage("Zuv", "#7FD6FF", "a", std::nullopt);
    store.recordCharacterMessage("alice", "#7FD6FF", "b", std::nullopt);
    store.recordCharacterMessage("Zuv", "#7FD6FF", "c", std::nullopt);
    store.recordUserMessage("d");
    EXPECT_EQ(store.characterNames(), QStringList({"Zuv", "alice"}));
}

// The default constructor uses .zuvapp/history.json in the home folder and creates .zuvapp when it
// is constructed.
TEST_F(HistoryStoreTest, TheDefaultFileIsInTheDataFolder) {
    HistoryStore store;
    EXPECT_EQ(store.fileURL(), historyPath());
    EXPECT_TRUE(QFileInfo(home.filePath(".zuvapp")).isDir());
}

}  // namespace
