/*
 * Tests CharacterStore, which on construction makes the characters folder under the home, seeds
 * the shipped Zuv into it when it has no visible entries, and loads each character folder;
 * afterwards it creates, looks up and deletes characters and imports, renames and deletes their
 * face images. Each test gets a temporary home and an empty resources directory, which
 * ResourceDirectory points ZUV_RESOURCE_DIR at, so seeding copies only what a test writes there.
 * Results are checked on disk with entriesOf and readOrMissing, in the store's list through
 * namesOf, through the charactersChanged and facesChanged signals, and in the errors and infos
 * LogCapture collects.
 */
#include "characters/character_store.h"

#include "characters/file_size_limit.h"
#include "characters/path_component.h"
#include "state/log_store.h"
#include "support/locked_folder.h"
#include "support/log_capture.h"
#include "support/plain_file.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <functional>

#include <unistd.h>

namespace {

// Every group and other permission bit; seeded folders and files must have none of them set.
constexpr QFileDevice::Permissions groupAndOther = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                   QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                   QFileDevice::WriteOther | QFileDevice::ExeOther;

// Names in the store's list order, which the tests compare with exact expected orders.
QStringList namesOf(const CharacterStore& store) {
    QStringList names;
    for (const auto& character : store.characters())
        names.append(character->name());
    return names;
}

// Points the app's resource lookup at `path` for the lifetime of the object.
class ResourceDirectory {
public:
    // qgetenv gives a null array for an unset variable, which lets the destructor tell unset apart
    // from set to empty.
    explicit ResourceDirectory(const QString& path) : previous_(qgetenv("ZUV_RESOURCE_DIR")) {
        qputenv("ZUV_RESOURCE_DIR", path.toUtf8());
    }
    ~ResourceDirectory() {
        if (previous_.isNull())
            qunsetenv("ZUV_RESOURCE_DIR");
        else
            qputenv("ZUV_RESOURCE_DIR", previous_);
    }
    // Copying is removed so that only one object restores the saved value.
    ResourceDirectory(const ResourceDirectory&) = delete;
    ResourceDirectory& operator=(const ResourceDirectory&) = delete;

private:
    QByteArray previous_;
};

class CharacterStoreTest : public ::testing::Test {
protected:
    QString charactersPath(const QString& relative = QString()) const {
        return home.filePath(QStringLiteral(".zuvapp/characters/") + relative);
    }

    TempHome home;
    // Members are built in declaration order, so resources exists before resourceDirectory reads
    // its path, and destroyed in reverse, so the variable is restored before the folder is
    // removed.
    QTemporaryDir resources;
    ResourceDirectory resourceDirectory{resources.path()};
};

TEST_F(CharacterStoreTest, FirstLaunchSeedsTheShippedCharacter) {
    // Points at the shipped resources in the build tree and hands back to the fixture's empty
    // folder when it goes out of scope.
    ResourceDirectory shipped(qEnvironmentVariable("ZUV_BUILD_DIR") + "/resources");
    CharacterStore store;

    ASSERT_EQ(namesOf(store), QStringList({"Zuv"}));
    const auto zuv = store.characters().first();
    EXPECT_EQ(zuv->accentHex(), "#7FD6FF");
    EXPECT_FALSE(zuv->personality().isEmpty());
    for (const char* mood : {"neutral", "happy", "sad", "surprised", "thinking", "angry"})
        EXPECT_TRUE(zuv->faces().count(QString::fromLatin1(mood))) << mood;
    for (const auto& [mood, bytes] : zuv->faces()) {
        // Pixel art scaled up whole for the card's face size, on a clear background.
        const QImage face = QImage::fromData(bytes, "PNG");
        EXPECT_EQ(face.size(), QSize(96, 96)) << mood.toStdString();
        // The bottom-left pixel of each face must be fully transparent.
        EXPECT_EQ(face.pixelColor(0, 95).alpha(), 0) << mood.toStdString();
    }
    EXPECT_EQ(zuv->resolvedDefaultFace(), "neutral");
    EXPECT_EQ(QFileInfo(charactersPath("Zuv")).permissions() & groupAndOther, 0);
    EXPECT_EQ(QFileInfo(charactersPath("Zuv/faces/happy.png")).permissions() & groupAndOther, 0);
    // The copy must stay writable so the personality can be edited.
    EXPECT_TRUE(QFileInfo(charactersPath("Zuv/personality.md")).isWritable());
}

TEST_F(CharacterStoreTest, SeedsOnlyIntoAFolderWithoutVisibleEntries) {
    writeFile(resources.filePath("DefaultCharacters/Zuv/accent.txt"), "#ABCDEF");
    writeFile(resources.filePath("DefaultCharacters/Other/accent.txt"), "#000000");
    // Only the Zuv folder of the resources is ever seeded, as the checks below confirm; Other and
    // .hidden are there to show it.
    writeFile(resources.filePath("DefaultCharacters/.hidden/accent.txt"), "#000000");
    struct Case {
        const char* label;
        const char* existing;
        QStringList expected;
        bool seeded;
    };
    const Case cases[] = {
        {"empty", nullptr, {"Zuv"}, true},
        {"hidden file only", ".DS_Store", {"Zuv"}, true},
        {"a plain file", "notes.txt", {}, false},
        {"the user's own Zuv", "Zuv/personality.md", {"Zuv"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempHome caseHome;
        const QString existing = caseHome.filePath(QStringLiteral(".zuvapp/characters/") + c.existing);
        if (c.existing)
            writeFile(existing, "x");
        CharacterStore store;
        EXPECT_EQ(namesOf(store), c.expected);
        EXPECT_FALSE(QFileInfo::exists(caseHome.filePath(".zuvapp/characters/Other")));
        EXPECT_EQ(QFileInfo::exists(caseHome.filePath(".zuvapp/characters/Zuv/accent.txt")), c.seeded);
        // Whatever was already there keeps its content.
        if (c.existing)
            EXPECT_EQ(readOrMissing(existing), "x");
    }
}

TEST_F(CharacterStoreTest, ASeedThatFailsLeavesNothingAndTheNextLaunchSeedsAgain) {
    // 64 KiB is far above the 1024-byte limit below, so only this file fails to copy.
    const QByteArray personality(64 * 1024, 'p');
    writeFile(resources.filePath("DefaultCharacters/Zuv/accent.txt"), "#ABCDEF");
    writeFile(resources.filePath("DefaultCharacters/Zuv/faces/happy.png"), "h");
    writeFile(resources.filePath("DefaultCharacters/Zuv/personality.md"), personality);
    {
        // A disk that fills up during the copy: the small files fit, the
        // personality does not.
        const FileSizeLimit fullDisk(1024);
        LogCapture log;
        CharacterStore store;
        EXPECT_TRUE(store.characters().isEmpty());
        // The partial copy is removed and the characters folder is left empty, the very state in
        // which the next launch seeds again.
        EXPECT_EQ(entriesOf(charactersPath()), QStringList());
        const QStringList errors = log.errors("CharacterStore");
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors.first().startsWith("Failed to seed 'Zuv': ")) << errors.first().toStdString();
    }

    CharacterStore store;

    // Without the limit the same resources seed in full.
    ASSERT_EQ(namesOf(store), QStringList({"Zuv"}));
    const auto zuv = store.characters().first();
    EXPECT_EQ(zuv->accentHex(), "#ABCDEF");
    EXPECT_EQ(zuv->personality(), QString::fromLatin1(personality));
    EXPECT_TRUE(zuv->faces().count("happy"));
    EXPECT_EQ(entriesOf(charactersPath()), QStringList({"Zuv"}));
    EXPECT_EQ(QFileInfo(charactersPath("Zuv")).permissions() & groupAndOther, 0);
}

// What a launch that died while seeding may have left in the unfinished
// copy's place.
struct SeedingLeftover {
    const char* label;
    // make builds the leftover at path; outside is a folder beyond the characters folder that must
    // come through untouched.
    void (*make)(const QString& path, const QString& outside);
};

TEST_F(CharacterStoreTest, ALeftoverOfAnUnfinishedSeedIsReplacedWithoutReachingOutside) {
    writeFile(resources.filePath("DefaultCharacters/Zuv/personality.md"), "Shipped.");
    const SeedingLeftover leftovers[] = {
        {"a half-copied folder",
         [](const QString& path, const QString&) { writeFile(path + "/personality.md", "Half."); }},
        {"a plain file", [](const QString& path, const QString&) { writeFile(path, "x"); }},
        {"a link to a folder outside",
         [](const QString& path, const QString& outside) { ASSERT_TRUE(QFile::link(outside, path)); }},
        {"a link that points nowhere",
         [](const QString& path, const QString& outside) { ASSERT_TRUE(QFile::link(outside + "/gone", path)); }},
    };
    for (const SeedingLeftover& leftover : leftovers) {
        SCOPED_TRACE(leftover.label);
        TempHome caseHome;
        QTemporaryDir outside;
        writeFile(outside.filePath("keep.txt"), "kept");
        const QString characters = caseHome.filePath(".zuvapp/characters");
        ASSERT_TRUE(QDir().mkpath(characters));
        // Despite this leftover, seeding still runs and afterwards only Zuv remains.
        leftover.make(characters + "/.Zuv.seeding", outside.path());

        CharacterStore store;

        ASSERT_EQ(namesOf(store), QStringList({"Zuv"}));
        EXPECT_EQ(store.characters().first()->personality(), "Shipped.");
        EXPECT_EQ(entriesOf(characters), QStringList({"Zuv"}));
        // A leftover link is removed as a link and never followed, so the outside folder keeps its
        // file.
        EXPECT_EQ(entriesOf(outside.path()), QStringList({"keep.txt"}));
    }
}

TEST_F(CharacterStoreTest, SeededCopiesOfReadOnlyResourcesAreWritable) {
    const QString source = resources.filePath("DefaultCharacters/Zuv/personality.md");
    writeFile(source, "Shipped.");
    // Read-only for everyone at the source; the copy must not keep that.
    QFile::setPermissions(source, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    CharacterStore store;
    ASSERT_EQ(namesOf(store), QStringList({"Zuv"}));
    EXPECT_EQ(store.characters().first()->personality(), "Shipped.");
    EXPECT_EQ(QFileInfo(charactersPath("Zuv/personality.md")).permissions(),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
}

TEST_F(CharacterStoreTest, MissingResourcesSeedNothingQuietly) {
    LogCapture log;
    // The empty resources directory has no DefaultCharacters, so nothing is seeded and no error is
    // logged, yet the characters folder is still made.
    CharacterStore store;
    EXPECT_TRUE(store.characters().isEmpty());
    EXPECT_TRUE(QFileInfo(charactersPath()).isDir());
    EXPECT_TRUE(log.errors("CharacterStore").isEmpty());
    EXPECT_TRUE(log.infos("CharacterStore").contains("Loaded 0 character(s)"));
}

TEST_F(CharacterStoreTest, LoadsFoldersInCodePointOrderAndNothingElse) {
    // .hidden and .Zuv.seeding are skipped for their leading dot, notes.txt as a plain file and
    // linked-notes.txt as a link to a file.
    for (const char* name : {"alice", "Zuv", "Bob", ".hidden", ".Zuv.seeding"})
        QDir().mkpath(charactersPath(QString::fromLatin1(name)));
    writeFile(charactersPath("notes.txt"), "x");
    QTemporaryDir outside;
    writeFile(outside.filePath("notes.txt"), "x");
    QFile::link(outside.filePath("notes.txt"), charactersPath("linked-notes.txt"));
    LogCapture log;

    CharacterStore store;

    // Code point order puts upper case before lower case, so Bob and Zuv both come before alice.
    EXPECT_EQ(namesOf(store), QStringList({"Bob", "Zuv", "alice"}));
    EXPECT_EQ(store.character("Zuv"), store.characters().at(1));
    // Lookup by name is case sensitive.
    EXPECT_EQ(store.character("zuv"), nullptr);
    EXPECT_TRUE(log.errors("CharacterStore").isEmpty());
}

TEST_F(CharacterStoreTest, ALinkedFolderIsACharacterAndDeletingItKeepsTheTarget) {
    QDir().mkpath(charactersPath("Amy"));
    QTemporaryDir outside;
    writeFile(outside.filePath("Linked/accent.txt"), "#123456");
    writeFile(outside.filePath("Linked/faces/happy.png"), "h");
    // A link from the characters folder to a folder outside it.
    QFile::link(outside.filePath("Linked"), charactersPath("Linked"));

    CharacterStore store;

    EXPECT_EQ(namesOf(store), QStringList({"Amy", "Linked"}));
    const auto linked = store.character("Linked");
    ASSERT_NE(linked, nullptr);
    EXPECT_EQ(linked->accentHex(), "#123456");
    EXPECT_TRUE(linked->faces().count("happy"));

    EXPECT_TRUE(store.deleteCharacter(linked));

    EXPECT_EQ(namesOf(store), QStringList({"Amy"}));
    // Deleting removes the link itself, while the checks below show the target intact.
    EXPECT_FALSE(QFileInfo(charactersPath("Linked")).isSymLink());
    EXPECT_EQ(readOrMissing(outside.filePath("Linked/accent.txt")), "#123456");
    EXPECT_EQ(readOrMissing(outside.filePath("Linked/faces/happy.png")), "h");
}

// A character folder the store cannot read, made by `make` in the
// characters folder under the given name.
struct UnreadableFolder {
    const char* label;
    void (*make)(const QString& path);
    // Permission-based cases cannot stop a process running as root, so they are skipped there.
    bool defeatedByRoot;
};

// Lets gtest print a parameter by its label instead of its raw bytes.
void PrintTo(const UnreadableFolder& folder, std::ostream* out) {
    *out << folder.label;
}

class CharacterStoreUnreadableTest : public CharacterStoreTest,
                                     public ::testing::WithParamInterface<UnreadableFolder> {};

TEST_P(CharacterStoreUnreadableTest, IsLoggedAndSkipped) {
    if (GetParam().defeatedByRoot && geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root from reading";
    QDir().mkpath(charactersPath("Amy"));
    GetParam().make(charactersPath("Locked"));
    LogCapture log;

    CharacterStore store;
    // So the temporary home can be removed again.
    QFile::setPermissions(charactersPath("Locked"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    EXPECT_EQ(namesOf(store), QStringList({"Amy"}));
    const QStringList errors = log.errors("CharacterStore");
    ASSERT_EQ(errors.size(), 1);
    // The logged error names the full path of the folder.
    EXPECT_TRUE(
        errors[0].startsWith(QStringLiteral("Could not read character folder %1: ").arg(charactersPath("Locked"))))
        << errors[0].toStdString();
    // The LogStore entry names only the folder's own name.
    EXPECT_TRUE(LogStore::shared()->entries().last().message.startsWith("Could not read character folder Locked: "));
}

INSTANTIATE_TEST_SUITE_P(
    Folders, CharacterStoreUnreadableTest,
    ::testing::Values(UnreadableFolder{"DanglingLink", [](const QString& path) { QFile::link(path + ".gone", path); },
                                       false},
                      UnreadableFolder{"NoPermissions",
                                       [](const QString& path) {
                                           QDir().mkpath(path + "/faces");
                                           // An empty permission set leaves the folder unreadable
                                           // even to its owner.
                                           QFile::setPermissions(path, QFileDevice::Permissions());
                                       },
                                       true}),
    [](const ::testing::TestParamInfo<UnreadableFolder>& info) { return std::string(info.param.label); });

TEST_F(CharacterStoreTest, CreatesACharacterAtTheEnd) {
    QDir().mkpath(charactersPath("bob"));
    CharacterStore store;
    QSignalSpy changed(&store, &CharacterStore::charactersChanged);

    const auto created = store.createCharacter("Amy");

    ASSERT_NE(created, nullptr);
    // New characters go to the end, not into sorted order: Amy follows bob although it sorts first
    // by code point.
    EXPECT_EQ(namesOf(store), QStringList({"bob", "Amy"}));
    EXPECT_EQ(changed.count(), 1);
    // A new character gets accent.txt holding the default accent, empty personality and memories
    // files and an empty faces folder.
    EXPECT_EQ(entriesOf(charactersPath("Amy")), QStringList({"accent.txt", "faces", "memories.md", "personality.md"}));
    EXPECT_TRUE(entriesOf(charactersPath("Amy/faces")).isEmpty());
    EXPECT_EQ(readOrMissing(charactersPath("Amy/accent.txt")), "#7FD6FF");
    EXPECT_EQ(readOrMissing(charactersPath("Amy/personality.md")), "");
    EXPECT_EQ(readOrMissing(charactersPath("Amy/memories.md")), "");
    EXPECT_EQ(created->accentHex(), "#7FD6FF");
    EXPECT_TRUE(created->faces().empty());
}

TEST_F(CharacterStoreTest, CreatingAnExistingNameChangesNothing) {
    QDir().mkpath(charactersPath("Amy"));
    writeFile(charactersPath("Amy/personality.md"), "Original.");
    CharacterStore store;
    LogCapture log;
    QString problem;

    // An existing name returns null and explains why through problem.
    EXPECT_EQ(store.createCharacter("Amy", &problem), nullptr);

    EXPECT_EQ(problem, "A character named \"Amy\" already exists.");
    EXPECT_EQ(namesOf(store), QStringList({"Amy"}));
    EXPECT_EQ(readOrMissing(charactersPath("Amy/personality.md")), "Original.");
    // This is logged as info rather than as an error.
    EXPECT_EQ(log.infos("CharacterStore"), QStringList({"Character 'Amy' already exists — skipping create"}));
}

TEST_F(CharacterStoreTest, RefusesNamesThatAreNotOneSafeFolderName) {
    CharacterStore store;
    const QString names[] = {
        "",
        ".",
        "..",
        "../escaped",
        "a/b",
        "/tmp/abs",
        ".hidden",
        "line\nbreak",
        "tab\there",
        QString(QChar(0)) + "nul",
        QString(65, QLatin1Char('x')),
    };
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        LogCapture log;
        QString problem;
        EXPECT_EQ(store.createCharacter(name, &problem), nullptr);
        // problem is the text PathComponent::newNameProblem gives for the same name.
        EXPECT_EQ(problem, PathComponent::newNameProblem(name));
        const QStringList errors = log.errors("CharacterStore");
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Failed to create character '%1': ").arg(name)));
        EXPECT_EQ(LogStore::shared()->entries().last().category, "CharacterStore");
    }
    EXPECT_TRUE(store.characters().isEmpty());
    // No refused name left anything behind, inside the characters folder or beside it.
    EXPECT_TRUE(entriesOf(charactersPath()).isEmpty());
    EXPECT_EQ(entriesOf(home.filePath(".zuvapp")), QStringList({"characters"}));
}

TEST_F(CharacterStoreTest, AcceptsOrdinaryNames) {
    CharacterStore store;
    const QString names[] = {"Zuv", "Ünïcode 名前", "with space", "dots.in.middle", QString(64, QLatin1Char('x'))};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const auto created = store.createCharacter(name);
        ASSERT_NE(created, nullptr);
        EXPECT_EQ(created->name(), name);
        EXPECT_TRUE(QFileInfo(charactersPath(name + "/faces")).isDir());
    }
}

TEST_F(CharacterStoreTest, DeleteRemovesTheFolderAndEveryEntryOfThatName) {
    QDir().mkpath(charactersPath("Amy/faces"));
    writeFile(charactersPath("Amy/faces/happy.png"), "h");
    QDir().mkpath(charactersPath("Bob"));
    CharacterStore store;

    EXPECT_TRUE(store.deleteCharacter(store.character("Amy")));

    EXPECT_EQ(namesOf(store), QStringList({"Bob"}));
    // The folder is gone from disk along with everything inside it.
    EXPECT_EQ(entriesOf(charactersPath()), QStringList({"Bob"}));
}

TEST_F(CharacterStoreTest, AFolderThatCannotBeRemovedStaysWholeAndListed) {
    writeFile(charactersPath("Amy/personality.md"), "Kind.");
    writeFile(charactersPath("Amy/faces/happy.png"), "h");
    CharacterStore store;
    QSignalSpy changed(&store, &CharacterStore::charactersChanged);
    LogCapture log;
    QString problem;

    {
        // Locks the characters folder for this scope, so Amy's folder cannot be removed from it.
        LockedFolder locked(charactersPath());
        // If the lock does not take for this user, nothing can be shown, so the test is skipped.
        if (!locked.isLocked())
            GTEST_SKIP() << "The folder cannot be locked against this user";
        EXPECT_FALSE(store.deleteCharacter(store.character("Amy"), &problem));
    }

    // The failed delete removes nothing inside the folder, keeps the character listed and emits no
    // charactersChanged.
    EXPECT_TRUE(problem.startsWith(QStringLiteral("Could not remove the folder %1").arg(charactersPath("Amy"))))
        << problem.toStdString();
    EXPECT_EQ(namesOf(store), QStringList({"Amy"}));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(readOrMissing(charactersPath("Amy/personality.md")), "Kind.");
    EXPECT_EQ(readOrMissing(charactersPath("Amy/faces/happy.png")), "h");
    ASSERT_EQ(log.errors("CharacterStore").size(), 1);
    EXPECT_TRUE(log.errors("CharacterStore")[0].startsWith("Failed to delete 'Amy': "));
}

TEST_F(CharacterStoreTest, DeletingAGoneFolderLogsAndStillForgetsIt) {
    QDir().mkpath(charactersPath("Amy"));
    CharacterStore store;
    const auto amy = store.character("Amy");
    QDir(charactersPath("Amy")).removeRecursively();
    LogCapture log;

    // A folder that is already gone still counts as deleted: the store forgets the character and
    // only logs the error.
    EXPECT_TRUE(store.deleteCharacter(amy));

    EXPECT_TRUE(store.characters().isEmpty());
    const QStringList errors = log.errors("CharacterStore");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith("Failed to delete 'Amy': "));
    EXPECT_TRUE(LogStore::shared()->entries().last().message.startsWith("Failed to delete 'Amy': "));
}

TEST_F(CharacterStoreTest, DeletingAFolderSwappedForALinkKeepsTheLinkTarget) {
    QDir().mkpath(charactersPath("Amy"));
    CharacterStore store;
    QTemporaryDir outside;
    writeFile(outside.filePath("precious.txt"), "keep me");
    QDir(charactersPath("Amy")).removeRecursively();
    // After loading, Amy's folder is swapped for a link to a folder outside.
    QFile::link(outside.path(), charactersPath("Amy"));

    store.deleteCharacter(store.character("Amy"));

    EXPECT_EQ(readOrMissing(outside.filePath("precious.txt")), "keep me");
    // The delete removes the link and leaves the target's contents alone.
    EXPECT_FALSE(QFileInfo(charactersPath("Amy")).isSymLink());
}

class CharacterStoreFaceTest : public CharacterStoreTest {
protected:
    void SetUp() override {
        // Amy exists with an empty faces folder before the store loads, so amy is non-null in
        // every face test.
        QDir().mkpath(charactersPath("Amy/faces"));
        store = std::make_unique<CharacterStore>();
        amy = store->character("Amy");
    }

    QStringList faceFiles() const { return entriesOf(charactersPath("Amy/faces")); }

    std::unique_ptr<CharacterStore> store;
    std::shared_ptr<Character> amy;
};

TEST_F(CharacterStoreFaceTest, ImportWritesLowerCaseNamesAndReplacesOtherFilesOfTheMood) {
    QSignalSpy changed(amy.get(), &Character::facesChanged);
    LogCapture log;
    // Both the mood and the extension are lower-cased for the file name, PNG giving happy.png,
    // while the log keeps the mood as given.
    EXPECT_TRUE(store->importFace(amy, "Happy", "png bytes", "PNG"));
    EXPECT_EQ(faceFiles(), QStringList({"happy.png"}));
    EXPECT_EQ(amy->faces().at("happy"), "png bytes");
    EXPECT_EQ(log.infos("CharacterStore"), QStringList({"Imported face 'Happy' for Amy"}));

    // A file of the same mood written in another case and with another extension.
    writeFile(charactersPath("Amy/faces/HAPPY.GIF"), "old gif");
    // Importing happy again replaces every file of that mood whatever its case or extension, so
    // only happy.jpg remains.
    EXPECT_TRUE(store->importFace(amy, "happy", "jpg bytes", "jpg"));

    EXPECT_EQ(faceFiles(), QStringList({"happy.jpg"}));
    EXPECT_EQ(readOrMissing(charactersPath("Amy/faces/happy.jpg")), "jpg bytes");
    EXPECT_EQ(amy->faces().at("happy"), "jpg bytes");
    EXPECT_EQ(changed.count(), 2);
    // A fresh load from disk sees the new bytes.
    EXPECT_EQ(Character::load(charactersPath("Amy"))->faces().at("happy"), "jpg bytes");
}

TEST_F(CharacterStoreFaceTest, ImportRefusesUnsafeMoodsAndOtherExtensions) {
    struct Case {
        QString mood;
        QString extension;
    };
    const Case cases[] = {
        {"../../escaped", "png"}, {"a/b", "png"},  {"..", "png"},  {"", "png"},
        {".hidden", "png"},       {"x\ny", "png"}, {"ok", "tiff"}, {"ok", "png/../../x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.mood + " " + c.extension).toStdString());
        LogCapture log;
        EXPECT_FALSE(store->importFace(amy, c.mood, "bytes", c.extension));
        const QStringList errors = log.errors("CharacterStore");
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Failed to import face '%1': ").arg(c.mood)));
        EXPECT_TRUE(LogStore::shared()->entries().last().message.startsWith(
            QStringLiteral("Failed to import face '%1' for Amy: ").arg(c.mood)));
    }
    EXPECT_TRUE(amy->faces().empty());
    EXPECT_TRUE(faceFiles().isEmpty());
    // Nothing was written anywhere: the characters folder still holds only Amy, and Amy only
    // faces.
    EXPECT_EQ(entriesOf(charactersPath()), QStringList({"Amy"}));
    EXPECT_EQ(entriesOf(charactersPath("Amy")), QStringList({"faces"}));
}

TEST_F(CharacterStoreFaceTest, ImportIntoARemovedFolderLeavesTheCharacterRemoved) {
    QDir(charactersPath("Amy")).removeRecursively();
    QString problem;
    EXPECT_FALSE(store->importFace(amy, "wink", "w", "gif", &problem));
    // The import does not recreate the removed character folder.
    EXPECT_TRUE(problem.endsWith("no longer exists")) << problem.toStdString();
    EXPECT_FALSE(QFileInfo::exists(charactersPath("Amy")));
}

TEST_F(CharacterStoreFaceTest, ImportCreatesAMissingFacesFolder) {
    QDir(charactersPath("Amy/faces")).removeRecursively();
    EXPECT_TRUE(store->importFace(amy, "wink", "w", "gif"));
    // A missing faces folder inside an existing character is made again.
    EXPECT_EQ(Character::load(charactersPath("Amy"))->faces(), Character::FaceMap({{"wink", "w"}}));
}

TEST_F(CharacterStoreFaceTest, DeleteRemovesEveryFileOfTheMoodWhateverItsCase) {
    writeFile(charactersPath("Amy/faces/sad.png"), "p");
    writeFile(charactersPath("Amy/faces/Sad.JPG"), "j");
    writeFile(charactersPath("Amy/faces/sad.txt"), "not a face");
    writeFile(charactersPath("Amy/faces/sadder.png"), "other mood");
    // Reloaded so that the character knows the files just written.
    amy = Character::load(charactersPath("Amy"));
    QSignalSpy changed(amy.get(), &Character::facesChanged);

    // Mood matching ignores case: SAD removes sad.png and Sad.JPG, while sad.txt stays, and so
    // does sadder.png, a different mood.
    EXPECT_TRUE(store->deleteFace(amy, "SAD"));

    EXPECT_EQ(faceFiles(), QStringList({"sad.txt", "sadder.png"}));
    EXPECT_EQ(amy->faces(), Character::FaceMap({{"sadder", "other mood"}}));
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(CharacterStoreFaceTest, DeletingAFaceWithoutFileLogsAndForgetsIt) {
    store->importFace(amy, "calm", "c", "png");
    QFile::remove(charactersPath("Amy/faces/calm.png"));
    LogCapture log;

    // The face exists only in memory; deleting it still succeeds, forgets it and logs the missing
    // file.
    EXPECT_TRUE(store->deleteFace(amy, "Calm"));

    EXPECT_TRUE(amy->faces().empty());
    EXPECT_EQ(log.errors("CharacterStore"), QStringList({"No face file found on disk for 'Calm' of Amy"}));
}

// Whatever fails to reach the disk stays as the disk has it, so the editor
// never shows a face list that the next launch contradicts.
TEST_F(CharacterStoreFaceTest, FaceChangesTheFolderRefusesLeaveTheFacesAsOnDisk) {
    store->importFace(amy, "calm", "c", "png");
    LockedFolder locked(charactersPath("Amy/faces"));
    if (!locked.isLocked())
        GTEST_SKIP() << "The folder cannot be locked against this user";
    QSignalSpy changed(amy.get(), &Character::facesChanged);
    // Delete, rename and import each need to write into the locked faces folder.
    const std::function<bool(QString*)> changes[] = {
        [&](QString* error) { return store->deleteFace(amy, "calm", error); },
        [&](QString* error) { return store->renameFace(amy, "calm", "quiet", error); },
        [&](QString* error) { return store->importFace(amy, "wink", "w", "gif", error); },
    };
    for (const auto& change : changes) {
        QString error;
        EXPECT_FALSE(change(&error));
        EXPECT_FALSE(error.isEmpty());
    }
    // Both the disk and the in-memory faces stay as before, with no facesChanged.
    EXPECT_EQ(faceFiles(), QStringList({"calm.png"}));
    EXPECT_EQ(amy->faces(), Character::FaceMap({{"calm", "c"}}));
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(CharacterStoreFaceTest, DeletingAnUnsafeMoodTouchesNothingOutside) {
    writeFile(charactersPath("Amy/personality.md"), "keep");
    // A mood that is not a safe name reports success and removes nothing, not even the file it
    // points at outside the faces folder.
    EXPECT_TRUE(store->deleteFace(amy, "../personality"));
    EXPECT_EQ(readOrMissing(charactersPath("Amy/personality.md")), "keep");
}

TEST_F(CharacterStoreFaceTest, RenameKeepsTheBytesAndTheExtension) {
    store->importFace(amy, "smile", "animated gif", "gif");

    // The file is renamed, so the gif extension and the bytes carry over.
    EXPECT_TRUE(store->renameFace(amy, "smile", "grin"));

    EXPECT_EQ(faceFiles(), QStringList({"grin.gif"}));
    EXPECT_EQ(readOrMissing(charactersPath("Amy/faces/grin.gif")), "animated gif");
    EXPECT_EQ(amy->faces(), Character::FaceMap({{"grin", "animated gif"}}));
}

TEST_F(CharacterStoreFaceTest, AFailedRenameKeepsTheOldFace) {
    store->importFace(amy, "smile", "s", "png");
    // An unsafe new name fails.
    EXPECT_FALSE(store->renameFace(amy, "smile", "../grin"));
    // So does renaming a mood that has no face.
    EXPECT_FALSE(store->renameFace(amy, "missing", "grin"));
    EXPECT_EQ(faceFiles(), QStringList({"smile.png"}));
    EXPECT_EQ(amy->faces(), Character::FaceMap({{"smile", "s"}}));
}

}  // namespace
