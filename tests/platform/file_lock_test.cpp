#include "platform/file_lock.h"
#include "support/plain_file.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class FileLockTest : public ::testing::Test {
protected:
    QString path() const { return folder.filePath(QStringLiteral("app.lock")); }

    QTemporaryDir folder;
};

TEST_F(FileLockTest, OneHolderAtATime) {
    std::optional<FileLock> holder(std::in_place, path());
    ASSERT_EQ(holder->lock(0), std::nullopt);
    EXPECT_EQ(QFileInfo(path()).permissions() &
                  ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ReadOwner | QFileDevice::WriteOwner),
              QFileDevice::Permissions())
        << "only the user may open the lock";

    FileLock waiter(path());
    const std::optional<QString> refused = waiter.lock(100);
    ASSERT_TRUE(refused.has_value());
    EXPECT_TRUE(refused->contains(QLatin1String("still held by another process"))) << refused->toStdString();

    holder.reset();
    FileLock next(path());
    EXPECT_EQ(next.lock(5000), std::nullopt);
}

// A link planted in the lock's place leads nowhere the lock writes.
TEST_F(FileLockTest, FailsWithTheReasonWhereNoLockFileCanBeMade) {
    writeFile(folder.filePath(QStringLiteral("file")), "a file");
    const QString target = folder.filePath(QStringLiteral("elsewhere"));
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
        const std::optional<QString> error = lock.lock(5000);
        ASSERT_TRUE(error.has_value());
        EXPECT_TRUE(error->contains(c.path) && error->contains(QLatin1String(c.reason))) << error->toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(target));
}

}  // namespace
