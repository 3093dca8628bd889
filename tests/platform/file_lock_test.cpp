/*
 * Tests FileLock in a fresh temporary folder. tryLock yields either an Attempt, meaning taken or
 * held, or an error message. The tests require that only one lock object holds the file at a time,
 * that the file is readable and writable by its owner only, and that the lock passes on once the
 * holder is destroyed. Where no lock file can be made, the error must give the path and the
 * system's reason. A symbolic link in the lock's place must not be followed.
 */
#include "platform/file_lock.h"
#include "support/plain_file.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace {

class FileLockTest : public ::testing::Test {
protected:
    // Each test gets its own QTemporaryDir, so lock files never carry over between tests.
    QString path() const { return folder.filePath(QStringLiteral("app.lock")); }

    QTemporaryDir folder;
};

// "taken", "held", or why no lock can be had.
std::string tryLock(FileLock& lock) {
    // Flattens the variant into one string, so each assertion compares a single value.
    const std::variant<FileLock::Attempt, QString> attempt = lock.tryLock();
    if (const QString* error = std::get_if<QString>(&attempt))
        return error->toStdString();
    return std::get<FileLock::Attempt>(attempt) == FileLock::Attempt::Taken ? "taken" : "held";
}

TEST_F(FileLockTest, OneHolderAtATime) {
    // Held in an optional so the holder can be destroyed partway through the test, which releases
    // the lock at reset.
    std::optional<FileLock> holder(std::in_place, path());
    ASSERT_EQ(tryLock(*holder), "taken");
    // Masks out owner and user read and write. Any bit left, such as group, other or execute,
    // fails the check.
    EXPECT_EQ(QFileInfo(path()).permissions() &
                  ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ReadOwner | QFileDevice::WriteOwner),
              QFileDevice::Permissions())
        << "only the user may open the lock";

    // A second lock object on the same path is refused even within this one process.
    FileLock other(path());
    EXPECT_EQ(tryLock(other), "held");
    holder.reset();
    EXPECT_EQ(tryLock(other), "taken") << "tried again once the holder has gone";
}

// A link planted in the lock's place leads nowhere the lock writes.
TEST_F(FileLockTest, FailsWithTheReasonWhereNoLockFileCanBeMade) {
    writeFile(folder.filePath(QStringLiteral("file")), "a file");
    const QString target = folder.filePath(QStringLiteral("elsewhere"));
    // The link points at a path that does not exist, so if the lock followed the link, the final
    // check would find a file there.
    ASSERT_TRUE(QFile::link(target, path()));
    const struct {
        const char* name;
        QString path;
        const char* reason;
    } cases[] = {
        {"a symbolic link in its place", path(), "Too many levels of symbolic links"},
        {"a plain file in place of its folder", folder.filePath(QStringLiteral("file/app.lock")), "Not a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FileLock lock(c.path);
        const std::string error = tryLock(lock);
        // The error must name both the path tried and the system's reason text.
        EXPECT_NE(error.find(c.path.toStdString()), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    EXPECT_FALSE(QFileInfo::exists(target));
}

}  // namespace
