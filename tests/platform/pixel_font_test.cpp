/*
 * Checks that PixelFont registers Press Start 2P from the first listed folder holding the file,
 * rounds requested sizes to whole pixels, and falls back to a monospace font when no folder has
 * it.
 */
#include "platform/pixel_font.h"

#include <gtest/gtest.h>
#include <QFontInfo>
#include <QFontMetrics>
#include <QTemporaryDir>

namespace {

QString fontDirectory() {
    return qEnvironmentVariable("ZUV_BUILD_DIR") + "/resources/fonts";
}

TEST(PixelFont, CardsAskForTheFontByItsCardName) {
    // Clears any substitution an earlier test left on the family name.
    QFont::removeSubstitutions(PixelFont::familyName);
    if (!QFile::exists(fontDirectory() + "/PressStart2P-Regular.ttf"))
        GTEST_SKIP() << "the font is fetched by scripts/install-deps";
    QTemporaryDir empty;
    ASSERT_TRUE(PixelFont::registerFont({empty.path(), fontDirectory()}));
    EXPECT_EQ(QFontInfo(PixelFont::font(12)).family(), "Press Start 2P");
    EXPECT_EQ(PixelFont::font(13.5).pixelSize(), 14);
}

TEST(PixelFont, FallsBackToMonospaceWithoutTheFile) {
    QFont::removeSubstitutions(PixelFont::familyName);
    QTemporaryDir empty;
    EXPECT_FALSE(PixelFont::registerFont({empty.path()}));
    // Qt calls some monospace families (Noto Sans Mono) proportional, so
    // measure instead.
    const QFontMetrics metrics(PixelFont::font(12));
    // Equal advances for a narrow i and a wide W mark a monospace font.
    EXPECT_EQ(metrics.horizontalAdvance(QLatin1Char('i')), metrics.horizontalAdvance(QLatin1Char('W')));
}

}  // namespace
