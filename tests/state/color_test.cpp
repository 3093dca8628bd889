#include "state/color.h"

#include <gtest/gtest.h>

namespace {

struct ParseCase {
    QString input;
    std::optional<QRgb> expected;  // nullopt: the fallback colour
};

TEST(ColorTest, ParsesSixCharacterTextAndFallsBackOtherwise) {
    const QRgb accent = qRgb(0x7F, 0xD6, 0xFF);
    const ParseCase cases[] = {
        {"#7FD6FF", accent},
        {"7FD6FF", accent},
        {"##7FD6FF", accent},
        {"#7fd6ff", accent},
        {"  #7FD6FF \t", accent},
        {"#7FD6FF\n", accent},
        {"7F#D6#FF", accent},
        {"#000000", qRgb(0, 0, 0)},
        {"#FFFFFF", qRgb(255, 255, 255)},
        // The length decides alone: leading digits are read, the rest ignored.
        {"12345G", qRgb(0x01, 0x23, 0x45)},
        {"GGGGGG", qRgb(0, 0, 0)},
        {"0x1234", qRgb(0, 0x12, 0x34)},
        // Six user-perceived characters even though seven code units.
        {QStringLiteral("12345e\u0301"), qRgb(0x12, 0x34, 0x5E)},
        {"#FFF", std::nullopt},
        {"", std::nullopt},
        {"#", std::nullopt},
        {"#7FD6FF00", std::nullopt},
        {"#7FD 6FF", std::nullopt},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        const QColor color = Color::fromHex(c.input);
        EXPECT_EQ(color.alpha(), 255);
        if (c.expected)
            EXPECT_EQ(color.rgb(), *c.expected);
        else
            EXPECT_EQ(color, Color::fallback());
    }
}

TEST(ColorTest, FallbackIsCloseToButNotTheDefaultAccent) {
    const QColor fallback = Color::fallback();
    EXPECT_NEAR(fallback.redF(), 0.5, 1e-4);
    EXPECT_NEAR(fallback.greenF(), 0.84, 1e-4);
    EXPECT_NEAR(fallback.blueF(), 1.0, 1e-4);
    EXPECT_NE(fallback, Color::fromHex(Color::defaultAccentHex));
}

TEST(ColorTest, HexStringTruncatesComponents) {
    const struct {
        QColor color;
        QString expected;
    } cases[] = {
        {Color::fromHex("#3A3A3A"), "#3A3A3A"},
        {QColor(Qt::white), "#FFFFFF"},
        {QColor::fromRgbF(0.999f, 0.999f, 0.999f), "#FEFEFE"},
        {QColor::fromRgbF(0.5f, 0.0f, 1.0f), "#7F00FF"},
        {Color::fallback(), "#7FD6FF"},
        {QColor::fromHsv(120, 255, 255), "#00FF00"},
        {QColor(), "#000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        EXPECT_EQ(Color::hexString(c.color), c.expected);
    }
}

TEST(ColorTest, EveryChannelValueSurvivesARoundTrip) {
    for (int value = 0; value < 256; ++value) {
        const QString hex = QStringLiteral("#%1%2%3")
                                .arg(value, 2, 16, QChar(u'0'))
                                .arg(255 - value, 2, 16, QChar(u'0'))
                                .arg(value, 2, 16, QChar(u'0'))
                                .toUpper();
        EXPECT_EQ(Color::hexString(Color::fromHex(hex)), hex);
    }
}

}  // namespace
