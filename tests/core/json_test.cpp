/*
 * Checks the nlohmann::json adapters and helpers in core/json.h. These cover Qt strings, byte
 * arrays, string lists, dates and std::optional, the sorted dumps used for data files, and
 * parseJson on invalid and overly nested input. Tests are independent, and most run a table of
 * cases against one expectation. nestedArrays and nestedObjects build inputs of a chosen depth.
 */
#include "core/json.h"
#include "support/nested_json.h"

#include <QStringList>
#include <QTimeZone>

#include <gtest/gtest.h>

using nlohmann::json;

TEST(JsonTest, QtStringsRoundTripAsUtf8) {
    const QString text = QStringLiteral("héllo 👋🏽 世界");
    const json j = text;
    // The stored std::string holds the text's UTF-8 bytes, and reading it back as QString restores
    // the exact text.
    EXPECT_EQ(j.get<std::string>(), "h\xC3\xA9llo \xF0\x9F\x91\x8B\xF0\x9F\x8F\xBD \xE4\xB8\x96\xE7\x95\x8C");
    EXPECT_EQ(j.get<QString>(), text);

    const QByteArray bytes("caf\xC3\xA9");
    EXPECT_EQ(json(bytes).get<std::string>(), "caf\xC3\xA9");
    // A QByteArray is stored as its bytes and read back unchanged.
    EXPECT_EQ(json(bytes).get<QByteArray>(), bytes);

    const QStringList list{QStringLiteral("a"), QStringLiteral("b")};
    EXPECT_EQ(json(list).get<QStringList>(), list);
}

TEST(JsonTest, WrongTypeForStringThrowsJsonError) {
    // A number read as QString raises nlohmann's type_error rather than converting.
    EXPECT_THROW(json(42).get<QString>(), json::type_error);
}

TEST(JsonTest, DatesWriteAsUtcWholeSeconds) {
    const QDateTime withMillis(QDate(2026, 12, 14), QTime(16, 0, 0, 789), QTimeZone(2 * 3600));
    // 16:00:00.789 at +02:00 is written as 14:00:00Z: the value is shifted to UTC and the 789 ms
    // dropped.
    EXPECT_EQ(json(withMillis), json("2026-12-14T14:00:00Z"));
    // An invalid QDateTime is written as null.
    EXPECT_EQ(json(QDateTime()), json(nullptr));
}

TEST(JsonTest, DatesReadInTheFormsOthersWrite) {
    const QDateTime expected(QDate(2026, 12, 14), QTime(14, 0, 0), QTimeZone::utc());
    struct Case {
        const char* text;
        int extraMs;
    };
    // Digits past milliseconds are cut (.250123 gives 250 ms), offsets are applied (09:00-05:00 is
    // 14:00 UTC), and a time with no zone is read as UTC.
    const Case cases[] = {
        {"2026-12-14T14:00:00Z", 0},      {"2026-12-14T14:00:00.250Z", 250}, {"2026-12-14T14:00:00.250123Z", 250},
        {"2026-12-14T16:00:00+02:00", 0}, {"2026-12-14T09:00:00-05:00", 0},  {"2026-12-14T14:00:00", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QDateTime parsed = json(c.text).get<QDateTime>();
        EXPECT_EQ(parsed, expected.addMSecs(c.extraMs));
        EXPECT_EQ(parsed.timeSpec(), Qt::UTC);
    }
    // null reads as an invalid date; a string that is not a date, or a number, throws type_error.
    EXPECT_FALSE(json(nullptr).get<QDateTime>().isValid());
    EXPECT_THROW(json("yesterday").get<QDateTime>(), json::type_error);
    EXPECT_THROW(json(17).get<QDateTime>(), json::type_error);
}

TEST(JsonTest, OptionalIsNull) {
    // An empty optional is null both ways, and a present one is its plain value.
    EXPECT_EQ(json(std::optional<int>()), json(nullptr));
    EXPECT_EQ(json(std::optional<int>(3)), json(3));
    EXPECT_EQ(json(nullptr).get<std::optional<QString>>(), std::nullopt);
    EXPECT_EQ(json("x").get<std::optional<QString>>(), QStringLiteral("x"));
}

TEST(JsonTest, DataFileDumpIsSortedAndIndented) {
    const json value = {{"zeta", 1}, {"alpha", {{"b", true}, {"a", nullptr}}}, {"list", {1, 2}}};
    // Keys are sorted at every level, nested values are indented by two spaces per level, and the
    // text ends with one newline.
    EXPECT_EQ(dumpDataFile(value),
              "{\n"
              "  \"alpha\": {\n"
              "    \"a\": null,\n"
              "    \"b\": true\n"
              "  },\n"
              "  \"list\": [\n"
              "    1,\n"
              "    2\n"
              "  ],\n"
              "  \"zeta\": 1\n"
              "}\n");
    // The compact form keeps the same key order with no whitespace at all.
    EXPECT_EQ(dumpCompact(value), R"({"alpha":{"a":null,"b":true},"list":[1,2],"zeta":1})");
}

TEST(JsonTest, InvalidUtf8NeverThrows) {
    const QByteArray broken("ab\xFF\xFE");
    // Each invalid byte is replaced in the output, so dumping never throws.
    EXPECT_EQ(dumpCompact(json(broken)), "\"ab\xEF\xBF\xBD\xEF\xBF\xBD\"");
    EXPECT_NO_THROW(dumpDataFile(json{{"k", broken}}));
    // Parsing such bytes inside a JSON string gives no value.
    EXPECT_EQ(parseJson(QByteArray("\"ab\xFF\"")), std::nullopt);
}

TEST(JsonTest, ParseReportsInvalidInputAsEmpty) {
    struct Case {
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        {R"({"a": [1, "x"]})", true}, {"  42 ", true}, {"", false}, {"{", false}, {R"({"a": 1} trailing)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseJson(QByteArray(c.text)).has_value(), c.valid);
    }
    // The string_view overload parses the same way and yields the expected tree.
    EXPECT_EQ(*parseJson(std::string_view(R"({"a": [1, "x"]})")), json({{"a", {1, "x"}}}));
}

TEST(JsonTest, NestingDeeperThanTheLimitIsInvalid) {
    struct Case {
        const char* name;
        QByteArray text;
        bool valid;
    };
    // Exactly maxJsonDepth levels parse and one more fails, for arrays and objects alike. The
    // unclosed run fails even though it never balances, and brackets inside a string, escaped
    // quote included, add no depth.
    const Case cases[] = {
        {"arrays at the limit", nestedArrays(maxJsonDepth, "1"), true},
        {"objects at the limit", nestedObjects(maxJsonDepth), true},
        {"arrays one over", nestedArrays(maxJsonDepth + 1), false},
        {"objects one over", nestedObjects(maxJsonDepth + 1), false},
        {"arrays far over", nestedArrays(150'000), false},
        {"objects far over", nestedObjects(80'000), false},
        {"unclosed and far over", QByteArray(150'000, '['), false},
        {"brackets inside strings do not count", "[\"" + QByteArray(100'000, '[') + "\\\"{\"]", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parseJson(c.text).has_value(), c.valid);
        // parseJsonOrThrow must agree with parseJson, throwing exactly where parseJson returns
        // nothing.
        if (c.valid)
            EXPECT_NO_THROW(parseJsonOrThrow(c.text));
        else
            EXPECT_THROW(parseJsonOrThrow(c.text), std::exception);
    }
}
