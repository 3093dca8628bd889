/*
 * Table-driven test of DataFileReader::read with a 1 MiB limit. Each case puts one kind of entry
 * at data.json and checks the outcome, the reason, the bytes returned and unreadable(). It also
 * checks that a refusal, and nothing else, logs one "DataFile" warning.
 */
#include "core/data_file_reader.h"

#include "support/log_capture.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using Outcome = DataFileReader::Outcome;

// 1 MiB, the size named in the "larger than" reason.
constexpr qint64 limit = 1024 * 1024;

void writeOfSize(const QString& path, qint64 size) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // resize extends the empty file to exactly size zero bytes.
    ASSERT_TRUE(file.resize(size));
}

}  // namespace

// Every kind of entry a hand-edited data folder can hold; none may block or
// be read past the limit.
TEST(DataFileReaderTest, ReadsOnlyRegularFilesWithinTheLimit) {
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
        Outcome outcome;
        QString reason;
    };
    const QString notRegular = QStringLiteral("The file is not a regular file.");
    const QString tooLarge = QStringLiteral("The file is larger than 1 MiB.");
    // A dangling link counts as missing. Other links are followed, so the target's size and kind
    // decide.
    const Case cases[] = {
        {"missing", [](const QString&) {}, Outcome::missing, {}},
        {"dangling link",
         [](const QString& path) { ASSERT_TRUE(QFile::link(path + ".gone", path)); },
         Outcome::missing,
         {}},
        {"at the limit", [](const QString& path) { writeOfSize(path, limit); }, Outcome::read, {}},
        {"over the limit", [](const QString& path) { writeOfSize(path, limit + 1); }, Outcome::refused, tooLarge},
        {"link to an oversized file",
         [](const QString& path) {
             writeOfSize(path + ".big", limit + 1);
             ASSERT_TRUE(QFile::link(path + ".big", path));
         },
         Outcome::refused, tooLarge},
        {"FIFO", [](const QString& path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); },
         Outcome::refused, notRegular},
        {"link to /dev/zero", [](const QString& path) { ASSERT_TRUE(QFile::link("/dev/zero", path)); },
         Outcome::refused, notRegular},
        {"folder", [](const QString& path) { ASSERT_TRUE(QDir().mkdir(path)); }, Outcome::refused, notRegular},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        const QString path = home.filePath(QStringLiteral("data.json"));
        c.make(path);
        // Capture starts after setup, so only read's own messages are counted.
        LogCapture log;

        const DataFileReader::Result result = DataFileReader::read(path, limit);

        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.reason, c.reason);
        // Bytes come back only on read; at the limit, exactly 1048576 of them.
        EXPECT_EQ(result.bytes.size(), c.outcome == Outcome::read ? limit : 0);
        // Only a refusal counts as unreadable; a missing file does not.
        EXPECT_EQ(result.unreadable(), c.outcome == Outcome::refused);
        const QStringList refusals = log.messages(QtWarningMsg, QStringLiteral("DataFile"));
        // One warning per refusal, naming the path and reason; missing and read cases log nothing.
        EXPECT_EQ(refusals, c.outcome == Outcome::refused
                                ? QStringList{QStringLiteral("Refused to read %1: %2").arg(path, c.reason)}
                                : QStringList());
    }
}
