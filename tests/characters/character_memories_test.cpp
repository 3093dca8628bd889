/*
 * Exercises a character's memories file: reading it as trimmed text, as non-blank lines and as a
 * numbered list, appending one-line memories, and editing or deleting by 1-based line number,
 * optionally guarded by the line's expected text. SetUp loads a Zuv character from a fresh folder
 * under a temporary home, and writeMemories and memoriesFile then read and write its file
 * directly. Write failures are provoked with FileSizeLimit or by removing the folder, and checked
 * through LogCapture, the shared LogStore and the text, failed and stale fields of MemoryChange.
 */
#include "characters/character.h"

#include "characters/file_size_limit.h"
#include "state/log_store.h"
#include "support/log_capture.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

namespace {

class CharacterMemoriesTest : public ::testing::Test {
protected:
    // The folder must exist before loading; the memories file itself stays absent, so each test
    // starts with no memories.
    void SetUp() override {
        QDir().mkpath(folder());
        character = Character::load(folder());
    }

    QString folder() const { return home.filePath(QStringLiteral(".zuvapp/characters/Zuv")); }

    void writeMemories(const QByteArray& bytes) {
        QFile file(character->memoriesURL());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QByteArray memoriesFile() const {
        QFile file(character->memoriesURL());
        // A missing file reads as the marker text <missing>, so tests can tell an absent file from
        // an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    TempHome home;
    std::shared_ptr<Character> character;
};

TEST_F(CharacterMemoriesTest, MissingFileHasNoMemories) {
    EXPECT_EQ(character->memories(), "");
    EXPECT_TRUE(character->memoryLines().isEmpty());
    EXPECT_EQ(character->numberedMemories(), "");
    // Editing with no file gives the range message rather than creating the file, as the last
    // check confirms.
    EXPECT_EQ(character->editMemory(1, "x").text, "Invalid line number 1. You have 0 memories.");
    EXPECT_EQ(memoriesFile(), "<missing>");
}

TEST_F(CharacterMemoriesTest, ReadingSkipsBlankLinesOfEveryLineBreakKind) {
    writeMemories(
        "  first  \r\n\r\n \t \nsecond\rthird\xe2\x80\xa8"
        "fourth\xc2\x85"
        "fifth  \n\n");
    // Only the whole text is trimmed: the spaces before first and the spaces and breaks after
    // fifth go, while every inner break stays as written.
    EXPECT_EQ(character->memories(), "first  \r\n\r\n \t \nsecond\rthird\u2028fourth\u0085fifth");
    // Lines are split from that trimmed text, so first keeps its trailing spaces, and the empty
    // and whitespace-only lines between first and second are dropped.
    EXPECT_EQ(character->memoryLines(), QStringList({"first  ", "second", "third", "fourth", "fifth"}));
    // Numbering starts at 1, counts only the kept lines and joins them with plain line feeds
    // whatever break the file used.
    EXPECT_EQ(character->numberedMemories(), "1. first  \n2. second\n3. third\n4. fourth\n5. fifth");
}

TEST_F(CharacterMemoriesTest, AppendsLeaveBlankLinesUntilARewrite) {
    QSignalSpy changed(character.get(), &Character::memoriesChanged);
    EXPECT_TRUE(character->appendMemory("A"));
    EXPECT_TRUE(character->appendMemory("B"));
    // Each append writes a line break, the memory and another break, so two appends to a missing
    // file give two memories separated by blank lines that reading skips.
    EXPECT_EQ(memoriesFile(), "\nA\n\nB\n");
    // 0x0077 masks the group and other permission bits, so the created file must be open only to
    // its owner.
    EXPECT_EQ(QFileInfo(character->memoriesURL()).permissions() & 0x0077, 0);
    EXPECT_EQ(character->numberedMemories(), "1. A\n2. B");
    EXPECT_EQ(changed.count(), 2);

    EXPECT_EQ(character->editMemory(2, "B2").text, "Memory #2 updated.");
    // An edit rewrites the whole file from the kept lines, which drops the blank lines the appends
    // left behind.
    EXPECT_EQ(memoriesFile(), "A\nB2\n");
    EXPECT_EQ(changed.count(), 3);
}

TEST_F(CharacterMemoriesTest, AppendToAFileWithoutFinalLineBreakStartsANewLine) {
    writeMemories("old");
    character->appendMemory("new");
    // The break written before the memory is what separates new from a last line that had none.
    EXPECT_EQ(memoriesFile(), "old\nnew\n");
    EXPECT_EQ(character->memoryLines(), QStringList({"old", "new"}));
}

TEST_F(CharacterMemoriesTest, EveryMemoryIsOneLine) {
    character->appendMemory("likes\ntea\r\nand\u2028cake");
    character->appendMemory("plain");
    // Every line break inside a memory, with a carriage return and line feed pair counting as one,
    // becomes a single space, on append and on edit alike.
    EXPECT_EQ(character->memoryLines(), QStringList({"likes tea and cake", "plain"}));
    character->editMemory(2, "two\nlines");
    EXPECT_EQ(character->memoryLines(), QStringList({"likes tea and cake", "two lines"}));
}

TEST_F(CharacterMemoriesTest, OutOfRangeNumbersChangeNothing) {
    writeMemories("only\n");
    QSignalSpy changed(character.get(), &Character::memoriesChanged);
    struct Case {
        int lineNumber;
        QString text;
    };
    // Past the end, zero and negative numbers all get the same message and count as a refusal, not
    // a failure.
    const Case cases[] = {
        {2, "Invalid line number 2. You have 1 memories."},
        {0, "Invalid line number 0. You have 1 memories."},
        {-3, "Invalid line number -3. You have 1 memories."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lineNumber);
        const Character::MemoryChange edit = character->editMemory(c.lineNumber, "x");
        const Character::MemoryChange removal = character->deleteMemory(c.lineNumber);
        EXPECT_EQ(edit.text, c.text);
        EXPECT_EQ(removal.text, c.text);
        EXPECT_FALSE(edit.failed);
        EXPECT_FALSE(removal.failed);
    }
    EXPECT_EQ(memoriesFile(), "only\n");
    // Refused changes neither rewrite the file nor emit memoriesChanged.
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(CharacterMemoriesTest, DeletesRenumberAfterEachCall) {
    // Numbers refer to the file at each call: once #2 is gone the list is m1, m3, m4, so #3 is m4,
    // and the rewrite turns the CRLF endings into plain line feeds.
    writeMemories("m1\r\nm2\r\nm3\r\nm4\r\n");
    EXPECT_EQ(character->deleteMemory(2).text, "Memory #2 deleted.");
    EXPECT_EQ(character->deleteMemory(3).text, "Memory #3 deleted.");
    EXPECT_EQ(memoriesFile(), "m1\nm3\n");
}

TEST_F(CharacterMemoriesTest, DeletingTheLastMemoryLeavesAnEmptyFile) {
    // The leading blank line is not counted, so the only memory is #1; deleting it empties the
    // file but keeps it.
    writeMemories("\nonly\n");
    EXPECT_EQ(character->deleteMemory(1).text, "Memory #1 deleted.");
    EXPECT_TRUE(QFileInfo::exists(character->memoriesURL()));
    EXPECT_EQ(memoriesFile(), "");
}

TEST_F(CharacterMemoriesTest, EditingToBlankRemovesTheLineAtTheNextRead) {
    writeMemories("a\nb\nc\n");
    character->editMemory(2, "  ");
    EXPECT_EQ(character->memoryLines(), QStringList({"a", "c"}));
}

TEST_F(CharacterMemoriesTest, DeleteLogsTheFirstEightyCharactersOfTheLine) {
    // Eighty x characters followed by 120 y characters, so the logged text must stop exactly where
    // the y's begin.
    const QString line = QString(80, QLatin1Char('x')) + QString(120, QLatin1Char('y'));
    writeMemories(line.toUtf8() + "\n");
    LogCapture log;
    EXPECT_EQ(character->deleteMemory(1).text, "Memory #1 deleted.");
    EXPECT_EQ(log.infos("Character"), QStringList({"Deleted memory #1 for Zuv: " + QString(80, QLatin1Char('x'))}));
}

TEST_F(CharacterMemoriesTest, WritesIntoARemovedFolderFailAndSaySo) {
    writeMemories("a\n");
    // Removing the folder after loading makes the append fail when it tries to create the file.
    QDir(folder()).removeRecursively();
    QSignalSpy changed(character.get(), &Character::memoriesChanged);
    LogCapture log;

    EXPECT_FALSE(character->appendMemory("lost"));

    EXPECT_EQ(changed.count(), 1);
    const QStringList errors = log.errors("Character");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith("Failed to create memories.md for Zuv: "));
    EXPECT_FALSE(log.infos("Character").contains("Saved memory for Zuv"));
    // The same error text also reaches the shared LogStore.
    EXPECT_EQ(LogStore::shared()->entries().last().message, errors[0]);
    // The failed append does not recreate the character folder.
    EXPECT_FALSE(QFileInfo::exists(folder()));
}

TEST_F(CharacterMemoriesTest, RewriteFailuresAreReportedAsFailures) {
    writeMemories("a\nb\n");
    LogCapture log;
    Character::MemoryChange edit;
    Character::MemoryChange removal;
    {
        // The limit applies only inside this scope, so both the edit and the delete attempt their
        // rewrite under it.
        FileSizeLimit limit(1);
        edit = character->editMemory(1, "changed");
        removal = character->deleteMemory(1);
    }
    // A failed rewrite leaves the previous content in place.
    EXPECT_EQ(memoriesFile(), "a\nb\n");
    EXPECT_TRUE(edit.failed);
    EXPECT_TRUE(removal.failed);
    EXPECT_TRUE(edit.text.startsWith("Error: "));
    EXPECT_TRUE(removal.text.startsWith("Error: "));
    const QStringList errors = log.errors("Character");
    // One error per failed call.
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors[0].startsWith("Failed to write memories.md for Zuv: "));
    // The LogStore entry is worded differently from the logged error, naming memories rather than
    // memories.md.
    EXPECT_TRUE(LogStore::shared()->entries().last().message.startsWith("Failed to write memories for Zuv: "));
}

TEST_F(CharacterMemoriesTest, AppendFailureOnAnExistingFileIsReported) {
    writeMemories("a\n");
    LogCapture log;
    bool saved = true;
    {
        FileSizeLimit limit(1);
        // Appending to an existing file fails under the limit as well and leaves the file as it
        // was.
        saved = character->appendMemory("b");
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(memoriesFile(), "a\n");
    const QStringList errors = log.errors("Character");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith("Failed to append memory for Zuv: "));
    EXPECT_FALSE(log.infos("Character").contains("Saved memory for Zuv"));
}

// The expected text is compared with the line as memoryLines reads it: blank lines skipped,
// trailing spaces kept, only the whole file trimmed.
TEST_F(CharacterMemoriesTest, GuardedChangesActOnlyWhileTheLineHoldsTheExpectedText) {
    struct Case {
        const char* what;
        QByteArray file;
        int lineNumber;
        QString expected;
        // The file after the edit and after the delete; the file unchanged
        // when the change is refused.
        QByteArray edited;
        QByteArray deleted;
    };
    const Case cases[] = {
        {"unchanged line", "a\nb\nc\n", 2, "b", "a\nnew\nc\n", "a\nc\n"},
        {"blank lines and trailing spaces as read", "a\n\nb  \r\nc", 2, "b  ", "a\nnew\nc\n", "a\nc\n"},
        {"line rewritten by someone else", "a\nx\nc\n", 2, "b", "a\nx\nc\n", "a\nx\nc\n"},
        {"line moved up by a delete", "b\nc\n", 2, "b", "b\nc\n", "b\nc\n"},
        {"line gone past the end", "a\n", 2, "b", "a\n", "a\n"},
        {"file gone", "<missing>", 1, "a", "<missing>", "<missing>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A case counts as refused when its edited file equals the starting file, which holds for
        // the last four cases.
        const bool refused = c.edited == c.file;
        // The file is restored between the edit and the delete so that both act on the same
        // starting content; <missing> means the file is removed instead.
        const auto reset = [&] {
            if (c.file == "<missing>")
                QFile::remove(character->memoriesURL());
            else
                writeMemories(c.file);
        };
        reset();
        QSignalSpy changed(character.get(), &Character::memoriesChanged);

        const Character::MemoryChange edit = character->editMemory(c.lineNumber, "new", c.expected);
        EXPECT_EQ(memoriesFile(), c.edited);
        reset();
        const Character::MemoryChange removal = character->deleteMemory(c.lineNumber, c.expected);
        EXPECT_EQ(memoriesFile(), c.deleted);

        for (const Character::MemoryChange& change : {edit, removal}) {
            EXPECT_EQ(change.stale, refused);
            EXPECT_FALSE(change.failed);
        }
        EXPECT_EQ(edit.text, refused ? "This memory changed meanwhile." : "Memory #2 updated.");
        EXPECT_EQ(removal.text, refused ? "This memory changed meanwhile." : "Memory #2 deleted.");
        // An applied edit and an applied delete emit memoriesChanged once each, hence 2.
        EXPECT_EQ(changed.count(), refused ? 0 : 2);
    }
}

TEST_F(CharacterMemoriesTest, GuardedChangesReportWriteFailures) {
    writeMemories("a\nb\n");
    Character::MemoryChange edit;
    Character::MemoryChange removal;
    {
        FileSizeLimit limit(1);
        edit = character->editMemory(1, "changed", "a");
        removal = character->deleteMemory(1, "a");
    }
    EXPECT_EQ(memoriesFile(), "a\nb\n");
    EXPECT_TRUE(edit.failed);
    EXPECT_TRUE(removal.failed);
    // A write failure in a guarded change sets failed but not stale, because the line still held
    // the expected a.
    EXPECT_FALSE(edit.stale);
    EXPECT_FALSE(removal.stale);
}

}  // namespace
