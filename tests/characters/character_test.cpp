/*
 * Tests how Character::load builds a character from a folder under a temporary home. It covers
 * trimmed personality and accent text with a fallback accent, a face map read from the faces
 * subfolder, and face names resolved from llm.json. Each test makes the folder through the
 * fixture's folder helper, writes files with writeFile, then loads and checks the getters. Log
 * lines are captured by LogCapture under the "Character" category. The save tests write through
 * the loaded object and then load again, to check what a fresh load reads back.
 */
#include "characters/character.h"

#include "characters/face_file_reader.h"
#include "state/log_store.h"
#include "support/log_capture.h"
#include "support/plain_file.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

// Gtest builds a new fixture for each test, so each test gets its own TempHome and no character
// folder carries over to the next test.
class CharacterTest : public ::testing::Test {
protected:
    // Returns the path of the character folder name under .zuvapp/characters in the temporary
    // home, creating it with mkpath first. Calling it again with the same name gives the same
    // path, because mkpath succeeds on an existing folder. The default Zuv is what the tests
    // expect back as both name and id.
    QString folder(const QString& name = QStringLiteral("Zuv")) const {
        const QString path = home.filePath(QStringLiteral(".zuvapp/characters/") + name);
        QDir().mkpath(path);
        return path;
    }

    TempHome home;
};

// A folder with no files still loads: name and id come from the folder name, and the accent falls
// back to #7FD6FF. With no faces at all, both resolved faces are "default". memoriesURL still
// points to memories.md inside the folder, though that file does not exist.
TEST_F(CharacterTest, EmptyFolderLoadsDefaults) {
    const auto character = Character::load(folder());
    EXPECT_EQ(character->name(), "Zuv");
    EXPECT_EQ(character->id(), "Zuv");
    EXPECT_EQ(character->personality(), "");
    EXPECT_EQ(character->accentHex(), "#7FD6FF");
    EXPECT_TRUE(character->faces().empty());
    EXPECT_EQ(character->memories(), "");
    EXPECT_EQ(character->resolvedDefaultFace(), "default");
    EXPECT_EQ(character->resolvedCodingFace(), "default");
    EXPECT_EQ(character->memoriesURL(), QDir(folder()).filePath("memories.md"));
}

// Each case gets its own folder named after its label, so one load cannot see another case's
// files. Trimming strips surrounding spaces, tabs and newlines, and a blank accent falls back to
// #7FD6FF. The accent is not checked as a colour, so "banana" is kept. Bytes that are not UTF-8
// end up as an empty personality and the fallback accent.
TEST_F(CharacterTest, PersonalityAndAccentAreTrimmedWithFallbacks) {
    struct Case {
        const char* label;
        QByteArray personality;
        QByteArray accent;
        QString expectedPersonality;
        QString expectedAccent;
    };
    const Case cases[] = {
        {"blank accent", "\n  Cheerful.\n\n", " \n\t\n", "Cheerful.", "#7FD6FF"},
        {"padded colour", "", "  #FF0000 \n", "", "#FF0000"},
        {"any word is kept", "x", "banana", "x", "banana"},
        {"not UTF-8", "\xff\xfe\xfd", "\xc3\x28", "", "#7FD6FF"},
    };
    for (const Case& c : cases) {
        // Tags any failure with the case label, so a failing row can be told apart from the
        // others.
        SCOPED_TRACE(c.label);
        const QString path = folder(QString::fromLatin1(c.label));
        writeFile(path + "/personality.md", c.personality);
        writeFile(path + "/accent.txt", c.accent);
        const auto character = Character::load(path);
        EXPECT_EQ(character->personality(), c.expectedPersonality);
        EXPECT_EQ(character->accentHex(), c.expectedAccent);
    }
}

// Directories placed where personality.md and accent.txt are expected make both reads fail. The
// load still returns a character with fallback values and logs one error per file, personality
// first, each naming the character.
TEST_F(CharacterTest, UnreadableTextFilesFallBackAndLog) {
    const QString path = folder();
    QDir().mkpath(path + "/personality.md");
    QDir().mkpath(path + "/accent.txt");
    LogCapture log;
    const auto character = Character::load(path);
    EXPECT_EQ(character->personality(), "");
    EXPECT_EQ(character->accentHex(), "#7FD6FF");
    const QStringList errors = log.errors("Character");
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors[0].startsWith("Failed to read personality.md for Zuv: "));
    EXPECT_TRUE(errors[1].startsWith("Failed to read accent.txt for Zuv: "));
}

// The mood is the file name before its last dot, lower-cased, so a.b.png gives "a.b". Only png,
// jpg, jpeg, gif and webp load, with the extension matched in any case; txt files, extensionless
// names and hidden files are skipped without a log. When names collide after lower-casing, the
// later file in code-point order wins. Happy.PNG sorts before happy.jpg because upper-case letters
// have lower code points, and smile.gif comes before smile.png. The directory old.png is the one
// error, and it is not counted among the five faces.
TEST_F(CharacterTest, FacesKeepTheLastFileOfEachMoodInCodePointOrder) {
    const QString faces = folder() + "/faces";
    writeFile(faces + "/Happy.PNG", "upper png");
    writeFile(faces + "/happy.jpg", "lower jpg");
    writeFile(faces + "/smile.gif", "gif");
    writeFile(faces + "/smile.png", "png");
    writeFile(faces + "/Sleepy.JpEg", "jpeg");
    writeFile(faces + "/wink.webp", "webp");
    writeFile(faces + "/a.b.png", "dotted");
    writeFile(faces + "/notes.txt", "not a face");
    writeFile(faces + "/noextension", "not a face");
    writeFile(faces + "/.hidden.png", "hidden");
    QDir().mkpath(faces + "/old.png");
    LogCapture log;

    // Loaded after LogCapture starts, so both the error for old and the "Loaded Zuv with 5
    // face(s)" info line are captured.
    const auto character = Character::load(folder());

    Character::FaceMap expected = {
        {"a.b", "dotted"}, {"happy", "lower jpg"}, {"sleepy", "jpeg"}, {"smile", "png"}, {"wink", "webp"},
    };
    EXPECT_EQ(character->faces(), expected);
    const QStringList errors = log.errors("Character");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith("Failed to load face image 'old' for Zuv: "));
    EXPECT_TRUE(log.infos("Character").contains("Loaded Zuv with 5 face(s)"));
}

// Entries put into the faces folder by hand that would hang the load or
// hold gigabytes: each is skipped with its reason, the others load.
TEST_F(CharacterTest, FacesThatAreNotSmallRegularFilesAreSkipped) {
    // Set up a symlink to /dev/zero, a FIFO and a file one byte over FaceFileReader::maxBytes,
    // beside one good face. Errors come in name order (big, pipe, zero). The symlink is judged by
    // its target, so it is reported as not a regular file.
    const QString faces = folder() + "/faces";
    writeFile(faces + "/happy.png", "h");
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), faces + "/zero.png"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(faces + "/pipe.gif").constData(), 0600), 0);
    QFile big(faces + "/big.png");
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // resize sets the length without writing any content, giving a file exactly one byte past the
    // limit to test the boundary.
    ASSERT_TRUE(big.resize(FaceFileReader::maxBytes + 1));
    big.close();
    LogCapture log;

    const auto character = Character::load(folder());

    EXPECT_EQ(character->faces(), Character::FaceMap({{"happy", "h"}}));
    const QStringList errors = log.errors("Character");
    // Prints all errors when the count is wrong, so an unexpected extra skip is visible.
    ASSERT_EQ(errors.size(), 3) << errors.join('\n').toStdString();
    EXPECT_TRUE(errors[0].startsWith("Failed to load face image 'big' for Zuv: The file is larger than 20 MiB."));
    EXPECT_TRUE(errors[1].startsWith("Failed to load face image 'pipe' for Zuv: The file is not a regular file."));
    EXPECT_TRUE(errors[2].startsWith("Failed to load face image 'zero' for Zuv: The file is not a regular file."));
}

// When faces is a plain file, listing it fails. The load logs that once and goes on with an empty
// face map instead of failing.
TEST_F(CharacterTest, FacesPathThatIsAFileLogsAndLoadsNoFaces) {
    writeFile(folder() + "/faces", "plain file");
    LogCapture log;
    const auto character = Character::load(folder());
    EXPECT_TRUE(character->faces().empty());
    const QStringList errors = log.errors("Character");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith("Failed to list faces directory for Zuv: "));
}

// LogCapture starts after the load, so only lookup messages are counted. Lookup strips leading and
// trailing spaces and tabs, then lower-cases. A trailing newline is not stripped, so "happy\n"
// misses. Each miss logs an info line with the name exactly as given.
TEST_F(CharacterTest, FaceLookupLowerCasesAndTrimsBlanksOnly) {
    writeFile(folder() + "/faces/happy.png", "\x89PNG-bytes");
    const auto character = Character::load(folder());
    LogCapture log;

    EXPECT_EQ(character->faceImage(" \tHappy  "), QByteArray("\x89PNG-bytes"));
    EXPECT_EQ(character->faceImage("happy\n"), std::nullopt);
    EXPECT_EQ(character->faceImage("sad"), std::nullopt);
    EXPECT_EQ(log.infos("Character"),
              QStringList({"Face 'happy\n' not found for Zuv", "Face 'sad' not found for Zuv"}));
}

// withFace always returns the name and accent. The image holds the matching face's bytes, found
// the same case-insensitive way as faceImage, and is empty for an unknown mood or for no mood.
TEST_F(CharacterTest, WithFaceGivesNameAccentAndTheFacesBytes) {
    writeFile(folder() + "/accent.txt", "#112233");
    writeFile(folder() + "/faces/happy.png", "\x89PNG-bytes");
    const auto character = Character::load(folder());
    const struct {
        std::optional<QString> mood;
        std::optional<QByteArray> image;
    } cases[] = {
        {"Happy", QByteArray("\x89PNG-bytes")},
        {"sad", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        // value_or gives the no-mood case a readable trace label.
        SCOPED_TRACE(c.mood.value_or("(none)").toStdString());
        EXPECT_EQ(character->withFace(c.mood), (CharacterFace{"Zuv", "#112233", c.image}));
    }
}

// The same loaded character is checked against different llm.json contents, so the file is read
// again on every resolved* call. A name matching a face is returned as written, even if its case
// differs. An unknown default face gives the same result as having no file. An unknown coding face
// falls back to the resolved default face. An unparsable file acts like no file.
TEST_F(CharacterTest, FaceResolutionFollowsLlmJsonAtEveryCall) {
    const QString path = folder();
    writeFile(path + "/faces/smile.png", "s");
    writeFile(path + "/faces/sad.png", "d");
    writeFile(path + "/faces/happy.png", "h");
    const auto character = Character::load(path);
    struct Case {
        const char* label;
        QByteArray llmJson;
        QString defaultFace;
        QString codingFace;
    };
    const Case cases[] = {
        {"no file", {}, "happy", "happy"},
        {"kept as written", R"({"defaultFace":"Smile","defaultCodingFace":"SAD"})", "Smile", "SAD"},
        {"unknown faces fall back", R"({"defaultFace":"angry","defaultCodingFace":"coding"})", "happy", "happy"},
        {"coding falls back to default", R"({"defaultFace":"sad","defaultCodingFace":"coding"})", "sad", "sad"},
        {"unreadable file", "{not json", "happy", "happy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Removes llm.json before each case, so the previous case's file cannot leak in. A
        // default-constructed QByteArray is null, which marks the case where no file is written at
        // all.
        QFile::remove(path + "/llm.json");
        if (!c.llmJson.isNull())
            writeFile(path + "/llm.json", c.llmJson);
        EXPECT_EQ(character->resolvedDefaultFace(), c.defaultFace);
        EXPECT_EQ(character->resolvedCodingFace(), c.codingFace);
    }
}

// Saves write the text byte for byte, trailing newlines included. The masked permissions must be
// zero: group and others get no bits. Each save logs one info line, and a reload trims the
// personality.
TEST_F(CharacterTest, SavesWriteTextAsGivenAndReloadTrimmed) {
    const auto character = Character::load(folder());
    character->setPersonality("Curious.\n\n");
    character->setAccentHex("#123456");
    LogCapture log;

    EXPECT_TRUE(character->savePersonality());
    EXPECT_TRUE(character->saveAccentHex());

    EXPECT_EQ(readAll(folder() + "/personality.md"), "Curious.\n\n");
    EXPECT_EQ(readAll(folder() + "/accent.txt"), "#123456");
    EXPECT_EQ(QFileInfo(folder() + "/personality.md").permissions() & 0x0077, 0);
    EXPECT_EQ(log.infos("Character"), QStringList({"Saved personality for Zuv", "Saved accent hex for Zuv"}));
    const auto reloaded = Character::load(folder());
    EXPECT_EQ(reloaded->personality(), "Curious.");
    EXPECT_EQ(reloaded->accentHex(), "#123456");
}

// With the folder deleted, both saves return false and the directory is not recreated. The
// in-memory value stays as set. Each failure logs an error, and the last one also reaches
// LogStore::shared with error level, the Character category and the same message text.
TEST_F(CharacterTest, SavingIntoARemovedFolderFailsWithoutRecreatingIt) {
    const auto character = Character::load(folder());
    QDir(folder()).removeRecursively();
    character->setPersonality("Lost.");
    character->setAccentHex("#000000");
    LogCapture log;

    EXPECT_FALSE(character->savePersonality());
    EXPECT_FALSE(character->saveAccentHex());

    EXPECT_FALSE(QFileInfo::exists(character->directoryURL()));
    EXPECT_EQ(character->personality(), "Lost.");
    const QStringList errors = log.errors("Character");
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors[0].startsWith("Failed to save personality for Zuv: "));
    EXPECT_TRUE(errors[1].startsWith("Failed to save accent hex for Zuv: "));
    const QList<LogEntry> inApp = LogStore::shared()->entries();
    // The shared store may hold other entries, so only a minimum count is required and only the
    // last entry is compared.
    ASSERT_GE(inApp.size(), 2);
    EXPECT_EQ(inApp.last().level, LogEntry::Level::error);
    EXPECT_EQ(inApp.last().category, "Character");
    EXPECT_EQ(inApp.last().message, errors[1]);
}

}  // namespace
