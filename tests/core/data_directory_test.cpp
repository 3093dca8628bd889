/*
 * Tests DataDirectory inside temporary homes. The data folder is ".zuvapp" under whichever home is
 * current when the call is made. ensureFolder creates every missing level at 0700 and may be
 * repeated, it leaves the modes of existing folders alone, and it fails where a regular file takes
 * the data folder's place.
 */
#include "core/data_directory.h"

#include "support/temp_home.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// 0700, the mode each level DataDirectory creates must have.
constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

QFileDevice::Permissions unixPermissions(const QString& path) {
    // ReadUser and friends mirror the owner bits for the current user; keep only the mode bits.
    return QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}

}  // namespace

TEST(DataDirectoryTest, FollowsHomeAtCallTime) {
    TempHome first;
    const QString firstPath = DataDirectory::path();
    EXPECT_EQ(firstPath, first.filePath(QStringLiteral(".zuvapp")));
    {
        TempHome second;
        EXPECT_EQ(DataDirectory::path(), second.filePath(QStringLiteral(".zuvapp")));
    }
    // Once the inner home is gone the path reverts, so it is worked out on each call and not
    // cached.
    EXPECT_EQ(DataDirectory::path(), firstPath);
    EXPECT_EQ(DataDirectory::filePath(QStringLiteral("a/b.json")), firstPath + QStringLiteral("/a/b.json"));
}

TEST(DataDirectoryTest, CreatesEveryMissingLevelPrivate) {
    TempHome home;
    const QString nested = DataDirectory::filePath(QStringLiteral("characters/Pip/faces"));
    ASSERT_TRUE(DataDirectory::ensureFolder(nested));
    // Each level from the data folder down, including those created only on the way to nested.
    for (const QString& level : {DataDirectory::path(), DataDirectory::filePath(QStringLiteral("characters")),
                                 DataDirectory::filePath(QStringLiteral("characters/Pip")), nested}) {
        SCOPED_TRACE(level.toStdString());
        EXPECT_TRUE(QFileInfo(level).isDir());
        EXPECT_EQ(unixPermissions(level), ownerOnly);
    }
    // Calls on folders that already exist still succeed.
    EXPECT_TRUE(DataDirectory::ensure());
    EXPECT_TRUE(DataDirectory::ensureFolder(nested));
}

TEST(DataDirectoryTest, LeavesExistingFoldersAlone) {
    TempHome home;
    const QString shared = home.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkdir(shared));
    // shared keeps its default mode, which creating a child in it must not change.
    const auto before = QFile::permissions(shared);
    ASSERT_TRUE(DataDirectory::ensureFolder(shared + QStringLiteral("/mine")));
    EXPECT_EQ(QFile::permissions(shared), before);
    EXPECT_EQ(unixPermissions(shared + QStringLiteral("/mine")), ownerOnly);
}

TEST(DataDirectoryTest, FailsWhereAFileStandsInTheWay) {
    TempHome home;
    QFile blocker(home.filePath(QStringLiteral(".zuvapp")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(DataDirectory::ensure());
    // A regular file named .zuvapp makes both the data folder and any subfolder fail.
    EXPECT_FALSE(DataDirectory::ensureFolder(DataDirectory::filePath(QStringLiteral("sub"))));
}
