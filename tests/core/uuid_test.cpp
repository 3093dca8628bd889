/*
 * Checks that createUuidString yields an upper-case, brace-free version 4 UUID and that two calls
 * differ.
 */
#include "core/uuid.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

TEST(UuidTest, UpperCaseWithoutBracesAndFresh) {
    static const QRegularExpression shape(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$"));
    const QString first = createUuidString();
    EXPECT_TRUE(shape.match(first).hasMatch()) << first.toStdString();
    EXPECT_NE(createUuidString(), first);
}
