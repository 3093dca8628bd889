#include "core/data_file.h"

#include "core/json.h"
#include "support/nested_json.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

QStringList corruptCopies(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("*.corrupt-*")}, QDir::Files);
}

}  // namespace

TEST(DataFileTest, SavesSortedAndLoadsBack) {
    TempHome home;
    const QString path = home.filePath(QStringLiteral(".zuvapp/settings.json"));
    const nlohmann::json value = {{"b", 2}, {"a", QStringLiteral("ä")}};
    ASSERT_TRUE(DataFile::save(path, value));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), dumpDataFile(value));
    EXPECT_EQ(DataFile::load(path), value);
}

TEST(DataFileTest, MissingFileIsEmptyWithoutCopies) {
    TempHome home;
    EXPECT_EQ(DataFile::load(home.filePath(QStringLiteral("none.json"))), std::nullopt);
    EXPECT_TRUE(corruptCopies(home.path()).isEmpty());
}

TEST(DataFileTest, UnreadableFileIsSetAsideBeforeDefaultsOverwriteIt) {
    TempHome home;
    const QString path = home.filePath(QStringLiteral("history.json"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[{\"id\": 1}, \xFF");
    }
    EXPECT_EQ(DataFile::load(path), std::nullopt);
    ASSERT_TRUE(DataFile::save(path, nlohmann::json::array()));

    const QStringList copies = corruptCopies(home.path());
    ASSERT_EQ(copies.size(), 1);
    QFile copy(QDir(home.path()).filePath(copies.first()));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("[{\"id\": 1}, \xFF"));
    EXPECT_EQ(DataFile::load(path), nlohmann::json::array());
}

TEST(DataFileTest, FileNestedDeeperThanTheLimitIsSetAside) {
    struct Case {
        const char* name;
        QByteArray text;
        bool loads;
    };
    const Case cases[] = {
        {"just under the limit", "{\"list\":" + nestedArrays(maxJsonDepth - 1) + "}", true},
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
        EXPECT_EQ(DataFile::load(path).has_value(), c.loads);
        EXPECT_EQ(corruptCopies(home.path()).size(), c.loads ? 0 : 1);
    }
}
