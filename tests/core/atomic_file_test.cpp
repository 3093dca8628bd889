/*
 * Exercises AtomicFile inside a temporary home. Writes create missing folders and leave owner-only
 * modes, and replacing a file narrows a wider mode with nothing left beside it. Failed writes
 * return false with a reason and keep the old content. setAsideCorrupt copies regular files under
 * distinct names and moves other entries aside, and writeIntoExistingFolder refuses a folder that
 * is not there. A full disk is imitated with a process file-size limit.
 */
#include "core/atomic_file.h"

#include "support/plain_file.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <functional>

namespace {

// The mode every file AtomicFile writes is expected to carry, 0600.
constexpr QFileDevice::Permissions ownerReadWrite = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// QFile::permissions adds ReadUser, WriteUser and ExeUser for the current user. Masking them
// leaves only the mode bits, so results do not depend on who runs the test.
QFileDevice::Permissions modeBits(const QString& path) {
    return QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}

}  // namespace

TEST(AtomicFileTest, WritesPrivateFileAndMissingFolders) {
    TempHome home;
    const QString path = home.filePath(QStringLiteral(".zuvapp/logs/today.json"));
    QString error;
    ASSERT_TRUE(AtomicFile::write(path, "first", &error)) << error.toStdString();
    EXPECT_EQ(readAll(path), "first");
    EXPECT_EQ(modeBits(path), ownerReadWrite);
    // The folder created for the file must be 0700.
    EXPECT_EQ(modeBits(QFileInfo(path).path()), ownerReadWrite | QFileDevice::ExeOwner);
}

TEST(AtomicFileTest, ReplacingTightensAWideFile) {
    TempHome home;
    const QString path = home.filePath(QStringLiteral("settings.json"));
    writeFile(path, "old content that is longer");
    // Widened to 0644 so the replacement has to narrow it.
    QFile::setPermissions(path, ownerReadWrite | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    ASSERT_TRUE(AtomicFile::write(path, "new"));
    EXPECT_EQ(readAll(path), "new");
    EXPECT_EQ(modeBits(path), ownerReadWrite);
    // Listing hidden entries too proves no temporary file is left beside the target.
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("settings.json")});
}

TEST(AtomicFileTest, ReportsWhyAWriteFailed) {
    TempHome home;
    writeFile(home.filePath(QStringLiteral("plain")), "x");
    ASSERT_TRUE(QDir().mkdir(home.filePath(QStringLiteral("folder"))));
    // "plain/data.json" needs a folder where a regular file stands, and "folder" names a directory
    // as the target; both must fail with a reason.
    const char* targets[] = {"plain/data.json", "folder"};
    for (const char* target : targets) {
        SCOPED_TRACE(target);
        QString error;
        EXPECT_FALSE(AtomicFile::write(home.filePath(QString::fromLatin1(target)), "y", &error));
        EXPECT_FALSE(error.isEmpty());
    }
    // The file that blocked the first target is left untouched.
    EXPECT_EQ(readAll(home.filePath(QStringLiteral("plain"))), "x");
}

TEST(AtomicFileTest, SetsAsideCopiesWithoutClobberingEarlierCopies) {
    TempHome home;
    const QString path = home.filePath(QStringLiteral("history.json"));
    writeFile(path, "{broken");
    const QString first = AtomicFile::setAsideCorrupt(path);
    const QString second = AtomicFile::setAsideCorrupt(path);
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    EXPECT_NE(first, second);
    for (const QString& copy : {first, second}) {
        SCOPED_TRACE(copy.toStdString());
        EXPECT_TRUE(QFileInfo(copy).fileName().startsWith(QStringLiteral("history.json.corrupt-")));
        EXPECT_EQ(readAll(copy), "{broken");
        EXPECT_EQ(modeBits(copy), ownerReadWrite);
    }
    // A regular file is copied aside, not moved, so the original stays in place.
    EXPECT_EQ(readAll(path), "{broken");
    // A missing file gives an empty result.
    EXPECT_TRUE(AtomicFile::setAsideCorrupt(home.filePath(QStringLiteral("missing.json"))).isEmpty());
}

// A copy of a FIFO would wait for a writer forever and a copy of /dev/zero
// would never end; the entry itself is moved aside, so the next write puts a
// regular file in its place.
TEST(AtomicFileTest, EntriesThatAreNotRegularFilesAreMovedAsideNotCopied) {
    struct Case {
        const char* name;
        std::function<bool(const QString&)> make;
    };
    const Case cases[] = {
        {"FIFO", [](const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }},
        {"link to /dev/zero", [](const QString& path) { return QFile::link(QStringLiteral("/dev/zero"), path); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        const QString path = home.filePath(QStringLiteral("providers.json"));
        // make reports whether the entry could be created at all.
        ASSERT_TRUE(c.make(path));

        const QString aside = AtomicFile::setAsideCorrupt(path);

        ASSERT_FALSE(aside.isEmpty());
        EXPECT_TRUE(QFileInfo(aside).fileName().startsWith(QStringLiteral("providers.json.corrupt-")));
        // What was set aside is the entry itself, not a regular copy of it.
        EXPECT_FALSE(QFileInfo(aside).isFile());
        // exists() follows links, so isSymLink is checked too, to catch a link left in place.
        EXPECT_FALSE(QFileInfo(path).exists() || QFileInfo(path).isSymLink());
        ASSERT_TRUE(AtomicFile::write(path, "[]"));
        EXPECT_EQ(readAll(path), "[]");
    }
}

TEST(AtomicFileTest, WritingIntoAMissingFolderNeverCreatesIt) {
    TempHome home;
    // Neither characters nor Bea exists yet.
    const QString folder = home.filePath(QStringLiteral("characters/Bea"));
    QString error;
    EXPECT_FALSE(AtomicFile::writeIntoExistingFolder(folder + QStringLiteral("/llm.json"), "{}", &error));
    EXPECT_EQ(error, QStringLiteral("The folder %1 does not exist").arg(folder));
    // Not even the outer level may be created.
    EXPECT_FALSE(QFileInfo::exists(home.filePath(QStringLiteral("characters"))));

    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(AtomicFile::writeIntoExistingFolder(folder + QStringLiteral("/llm.json"), "{}", &error));
    EXPECT_EQ(readAll(folder + QStringLiteral("/llm.json")), "{}");
    EXPECT_EQ(modeBits(folder + QStringLiteral("/llm.json")), ownerReadWrite);
}

TEST(AtomicFileTest, FullDiskKeepsTheOldFile) {
    TempHome home;
    const QString path = home.filePath(QStringLiteral("history.json"));
    writeFile(path, "old");
    // A file size limit makes the kernel refuse the write the way a full disk does.
    const sighandler_t oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Ignoring SIGXFSZ above makes an oversized write fail with an error instead of killing the
    // test process.
    rlimit oldLimit{};
    getrlimit(RLIMIT_FSIZE, &oldLimit);
    rlimit small = oldLimit;
    // 1024 bytes is well under the 4000-byte payload, so the write fails partway.
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

    QString error;
    const bool written = AtomicFile::write(path, QByteArray(4000, 'x'), &error);
    // The limit and handler are restored before any expectation, so a failed check cannot leave
    // the process limited.
    setrlimit(RLIMIT_FSIZE, &oldLimit);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readAll(path), "old");
}
