/*
 * Tests the grapheme helpers in core/text.h: counting, splitting and cutting text by visible
 * characters, and splitting lines at \n, \r\n and a lone \r. The sample strings join several code
 * points into one visible character, so counts or cuts by code unit would give different answers.
 */
#include "core/text.h"

#include <gtest/gtest.h>

namespace {

// Family emoji: man, ZWJ, woman, ZWJ, girl — one visible character.
const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
// Waving hand with a skin tone modifier.
const QString wave = QStringLiteral("\U0001F44B\U0001F3FD");
// "e" with a combining acute and a combining dot below.
const QString accented = QStringLiteral("e\u0301\u0323");
// Flag of Japan: two regional indicators.
const QString flag = QStringLiteral("\U0001F1EF\U0001F1F5");

}  // namespace

TEST(TextTest, CountsVisibleCharacters) {
    struct Case {
        QString text;
        qsizetype count;
    };
    // \r\n counts as one character, while "a\nb" counts three.
    const Case cases[] = {
        {QString(), 0},
        {QStringLiteral("abc"), 3},
        {family, 1},
        {wave + accented + flag, 3},
        {QStringLiteral("a") + family + QStringLiteral("b"), 3},
        {QStringLiteral("\r\n"), 1},
        {QStringLiteral("a\nb"), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(graphemeCount(c.text), c.count);
        EXPECT_EQ(graphemeClusters(c.text).size(), c.count);
        // Joining the clusters rebuilds the text, so the split loses nothing.
        EXPECT_EQ(graphemeClusters(c.text).join(QString()), c.text);
    }
}

TEST(TextTest, CutsNeverSplitACluster) {
    const QString text = QStringLiteral("hi") + family + accented + wave + flag;
    struct Case {
        qsizetype count;
        QString expected;
    };
    // Counts are in clusters: 3 takes "hi" plus the whole family; zero or negative gives empty,
    // and more than there are gives the whole text.
    const Case cases[] = {
        {-1, QString()},
        {0, QString()},
        {2, QStringLiteral("hi")},
        {3, QStringLiteral("hi") + family},
        {4, QStringLiteral("hi") + family + accented},
        {6, text},
        {100, text},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(leftGraphemes(text, c.count), c.expected);
    }
    EXPECT_EQ(graphemeClusters(text),
              (QStringList{QStringLiteral("h"), QStringLiteral("i"), family, accented, wave, flag}));
}

TEST(TextTest, LinesEndAtEveryKindOfLineBreak) {
    struct Case {
        QString text;
        QStringList lines;
    };
    // An empty text is one empty line; "\n\r\n\r" has three breaks, \r\n counting as one, so four
    // empty lines.
    const Case cases[] = {
        {QString(), {QString()}},
        {QStringLiteral("no break"), {QStringLiteral("no break")}},
        {QStringLiteral("a\nb"), {QStringLiteral("a"), QStringLiteral("b")}},
        {QStringLiteral("a\r\nb"), {QStringLiteral("a"), QStringLiteral("b")}},
        {QStringLiteral("a\rb"), {QStringLiteral("a"), QStringLiteral("b")}},
        {QStringLiteral("\n\r\n\r"), {QString(), QString(), QString(), QString()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(textLines(c.text), c.lines);
        const QString separated = withLineSeparators(c.text);
        EXPECT_EQ(separated, c.lines.join(QChar(QChar::LineSeparator)));
        // Each break, \r\n included, becomes one separator, so the count stays the same.
        EXPECT_EQ(graphemeCount(separated), graphemeCount(c.text)) << "a break stays one character";
    }
}
