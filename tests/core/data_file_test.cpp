/*
 * Exercises DataFile's load, save, replace, append and clearRefused on real files inside a
 * temporary home from TempHome. Each test sets up the entry it needs: missing, valid, unparsable,
 * too deeply nested, oversized, a FIFO, or a link to /dev/zero. It then calls DataFile and checks
 * the bytes left at the path and how many "*.corrupt-*" copies sit beside it. A copy appears
 * exactly when an existing entry was refused and set aside, so that count is the main signal. The
 * helpers in the anonymous namespace hold no state and are shared by all tests.
 */
#include "core/data_file.h"

#include "core/json.h"
#include "support/nested_json.h"
#include "support/plain_file.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

namespace {

// Size cap passed to every load, replace and clearRefused call here: 16 * 1024 * 1024 = 16 777 216
// bytes, so the "oversized" case below is 16 777 217 bytes.
constexpr qint64 dataFileLimit = 16 * 1024 * 1024;

// Returns bare names, not paths, of set-aside copies directly in folder. QDir::System is added so
// that a moved FIFO or a link to a device, neither a regular file, is still counted.
QStringList corruptCopies(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("*.corrupt-*")}, QDir::Files | QDir::System);
}

// Creates a named pipe usable only by its owner and returns true on success; it serves as a data
// path that is not a regular file.
bool makeFifo(const QString& path) {
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// Validator handed to DataFile::replace: the bytes pass only when parseJson yields a value.
bool isJson(const QByteArray& bytes) {
    return parseJson(bytes).has_value();
}

}  // namespace

// Keys are given out of order ("b" before "a") and must come back sorted, as dumpDataFile writes
// them; the non-ASCII value checks the round trip of text.
TEST(DataFileTest, SavesSortedAndLoadsBack) {
    TempHome home;
    const QString path = home.filePath(QStringLiteral(".zuvapp/settings.json"));
    const nlohmann::json value = {{"b", 2}, {"a", QStringLiteral("ä")}};
    ASSERT_TRUE(DataFile::save(path, value));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Compares bytes, not parsed values, so save must write exactly dumpDataFile's text.
    EXPECT_EQ(file.readAll(), dumpDataFile(value));
    EXPECT_EQ(DataFile::load(path, dataFileLimit), value);
}

TEST(DataFileTest, MissingFileIsEmptyWithoutCopies) {
    TempHome home;
    // An absent file loads as nullopt, and with nothing there nothing is set aside.
    EXPECT_EQ(DataFile::load(home.filePath(QStringLiteral("none.json")), dataFileLimit), std::nullopt);
    EXPECT_TRUE(corruptCopies(home.path()).isEmpty());
}

TEST(DataFileTest, UnreadableFileIsSetAsideBeforeDefaultsOverwriteIt) {
    TempHome home;
    const QString path = home.filePath(QStringLiteral("history.json"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A truncated array followed by a stray byte, which parseJson cannot read.
        file.write("[{\"id\": 1}, \xFF");
    }
    // load gives nothing, then save writes defaults over the same path; the copy checked below
    // proves the unreadable bytes were kept before being overwritten.
    EXPECT_EQ(DataFile::load(path, dataFileLimit), std::nullopt);
    ASSERT_TRUE(DataFile::save(path, nlohmann::json::array()));

    const QStringList copies = corruptCopies(home.path());
    // Exactly one copy, holding the original bytes unchanged, while the path itself now loads the
    // new empty array.
    ASSERT_EQ(copies.size(), 1);
    QFile copy(QDir(home.path()).filePath(copies.first()));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("[{\"id\": 1}, \xFF"));
    EXPECT_EQ(DataFile::load(path, dataFileLimit), nlohmann::json::array());
}

TEST(DataFileTest, FileNestedDeeperThanTheLimitIsSetAside) {
    struct Case {
        const char* name;
        QByteArray text;
        bool loads;
    };
    // The first case wraps maxJsonDepth - 1 arrays in an outer object, adding one level, so the
    // whole document is exactly at the limit and loads; the far-over cases are refused and set
    // aside.
    const Case cases[] = {
        {"just under the dataFileLimit", "{\"list\":" + nestedArrays(maxJsonDepth - 1) + "}", true},
        {"arrays far over", "{\"list\":" + nestedArrays(150'000) + "}", false},
        {"objects far over", nestedObjects(80'000), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        const QString path = home.filePath(QStringLiteral("settings.json"));
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.text);
        }
        // A file that loads leaves no copy; a refused one leaves exactly one.
        EXPECT_EQ(DataFile::load(path, dataFileLimit).has_value(), c.loads);
        EXPECT_EQ(corruptCopies(home.path()).size(), c.loads ? 0 : 1);
    }
}

TEST(DataFileTest, LoadingAnEntryThatIsNotARegularFileMovesItAside) {
    TempHome home;
    const QString path = home.filePath(QStringLiteral("usage.json"));
    // A FIFO at the data path: load must return nothing, without waiting on the pipe, and move the
    // entry away, so the path no longer exists afterwards.
    ASSERT_TRUE(makeFifo(path));
    EXPECT_EQ(DataFile::load(path, dataFileLimit), std::nullopt);
    EXPECT_EQ(corruptCopies(home.path()).size(), 1);
    EXPECT_FALSE(QFileInfo::exists(path));
}

// What the app could not read is kept before it is replaced; what it read is
// simply replaced; a file that was never there is just written.
TEST(DataFileTest, ReplacingKeepsAFileTheAppCouldNotRead) {
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
        bool setAside;
    };
    // Missing and understood entries are simply written over. Unparsable, oversized, FIFO and
    // linked-device entries are each kept as one copy before "{}" goes in.
    const Case cases[] = {
        {"missing", [](const QString&) {}, false},
        {"understood", [](const QString& path) { writeFile(path, "{\"modelID\": \"m\"}"); }, false},
        {"not understood", [](const QString& path) { writeFile(path, "{\"modelID\": "); }, true},
        {"oversized",
         [](const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             // resize pads the new file with zero bytes up to dataFileLimit + 1, one byte past the
             // cap.
             ASSERT_TRUE(file.resize(dataFileLimit + 1));
         },
         true},
        {"FIFO", [](const QString& path) { ASSERT_TRUE(makeFifo(path)); }, true},
        {"link to /dev/zero", [](const QString& path) { ASSERT_TRUE(QFile::link("/dev/zero", path)); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        const QString path = home.filePath(QStringLiteral("llm.json"));
        c.make(path);

        QString error;
        // The error text is streamed into the failure message only when replace returns false.
        EXPECT_TRUE(DataFile::replace(path, "{}", dataFileLimit, isJson, &error)) << error.toStdString();

        EXPECT_EQ(readAll(path), "{}");
        // Whatever was there before, a regular file now holds the new text, not a FIFO or link.
        EXPECT_TRUE(QFileInfo(path).isFile());
        EXPECT_EQ(corruptCopies(home.path()).size(), c.setAside ? 1 : 0);
    }
}

TEST(DataFileTest, ReplacingInAMissingFolderWritesNothing) {
    TempHome home;
    const QString folder = home.filePath(QStringLiteral("characters/Bea"));
    QString error;
    // replace does not create parent folders: it fails and names the deepest missing folder in its
    // error.
    EXPECT_FALSE(DataFile::replace(folder + QStringLiteral("/triggers.json"), "{}", dataFileLimit, isJson, &error));
    EXPECT_EQ(error, QStringLiteral("The folder %1 does not exist").arg(folder));
    // Not even the top folder "characters" was created.
    EXPECT_FALSE(QFileInfo::exists(home.filePath(QStringLiteral("characters"))));
}

TEST(DataFileTest, AppendsOnlyToRegularFiles) {
    TempHome home;
    const QString path = home.filePath(QStringLiteral("memories.md"));
    ASSERT_TRUE(DataFile::append(path, "a\n"));
    ASSERT_TRUE(DataFile::append(path, "b\n"));
    EXPECT_EQ(readAll(path), "a\nb\n");
    // The file append creates is readable by neither group nor others.
    EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);

    const QString fifo = home.filePath(QStringLiteral("pipe.md"));
    ASSERT_TRUE(makeFifo(fifo));
    const QString zero = home.filePath(QStringLiteral("zero.md"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    // Three refused targets: a FIFO, a link to a device, and a path whose folder is missing. Each
    // must fail and fill in error.
    for (const QString& target : {fifo, zero, home.filePath(QStringLiteral("gone/memories.md"))}) {
        SCOPED_TRACE(target.toStdString());
        QString error;
        EXPECT_FALSE(DataFile::append(target, "lost\n", &error));
        EXPECT_FALSE(error.isEmpty());
    }
    // append created no folder for the missing path either.
    EXPECT_FALSE(QFileInfo::exists(home.filePath(QStringLiteral("gone"))));
}

TEST(DataFileTest, ARefusedFileIsClearedForAReaderThatOpensItItself) {
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
        bool cleared;
    };
    const Case cases[] = {
        {"regular", [](const QString& path) { writeFile(path, "[General]\n"); }, false},
        {"FIFO", [](const QString& path) { ASSERT_TRUE(makeFifo(path)); }, true},
        {"link to /dev/zero", [](const QString& path) { ASSERT_TRUE(QFile::link("/dev/zero", path)); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        const QString path = home.filePath(QStringLiteral("app.conf"));
        c.make(path);
        // clearRefused returns the path it was given in every case; only a non-regular entry is
        // moved aside, leaving nothing at the path for a reader that opens it itself.
        EXPECT_EQ(DataFile::clearRefused(path, dataFileLimit), path);
        EXPECT_EQ(QFileInfo::exists(path), !c.cleared);
        EXPECT_EQ(corruptCopies(home.path()).size(), c.cleared ? 1 : 0);
    }
}
