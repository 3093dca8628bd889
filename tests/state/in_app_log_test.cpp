#include "state/in_app_log.h"

#include "state/log_store.h"

#include <gtest/gtest.h>

namespace {

LogEntry newestEntry() {
    return LogStore::shared()->entries().last();
}

TEST(InAppLogTest, AppendsUnderItsCategoryAtItsOwnOrTheNamedLevel) {
    const InAppLog log(QStringLiteral("Games"), LogEntry::Level::error);

    log(QStringLiteral("own level"));
    EXPECT_EQ(newestEntry().category, QStringLiteral("Games"));
    EXPECT_EQ(newestEntry().level, LogEntry::Level::error);
    EXPECT_EQ(newestEntry().message, QStringLiteral("own level"));

    log(LogEntry::Level::debug, QStringLiteral("named level"));
    EXPECT_EQ(newestEntry().category, QStringLiteral("Games"));
    EXPECT_EQ(newestEntry().level, LogEntry::Level::debug);
    EXPECT_EQ(newestEntry().message, QStringLiteral("named level"));
}

TEST(InAppLogTest, LogsAtInfoUnlessToldOtherwise) {
    InAppLog(QStringLiteral("API"))(QStringLiteral("hello"));
    EXPECT_EQ(newestEntry().level, LogEntry::Level::info);
}

}  // namespace
