/*
 * Checks two small timers that animate game boards, and the hangman drawing. The tickers are
 * started with setRunning and observed through their ticked signal. The figure is painted into an
 * image and measured by counting the pixels that carry the body's colour.
 */
#include "cards/games/board_tickers.h"
#include "cards/games/hangman_figure.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTest>

namespace {

TEST(ThinkingDots, CycleOneToThreeDotsAndRestartAtOne) {
    ThinkingDots dots;
    QStringList seen{dots.text()};
    QElapsedTimer clock;
    clock.start();
    // Each tick appends the text shown after it, so the list starts with the text shown before the
    // first tick.
    QObject::connect(&dots, &ThinkingDots::ticked, [&] { seen.append(dots.text()); });
    dots.setRunning(true);
    ASSERT_TRUE(waitUntil([&] { return seen.size() >= 4; }, 3000));
    // Three ticks take at least 1300 ms, about 450 ms each.
    EXPECT_GE(clock.elapsed(), 3 * 450 - 50);
    EXPECT_EQ(seen.mid(0, 4), (QStringList{".", "..", "...", "."}));

    dots.setRunning(false);
    dots.setRunning(true);
    EXPECT_EQ(dots.text(), ".") << "shown anew, the dots start again";
}

TEST(BlinkingText, AlternatesStartingVisible) {
    BlinkingText blinking;
    QList<bool> seen{blinking.isVisible()};
    QObject::connect(&blinking, &BlinkingText::ticked, [&] { seen.append(blinking.isVisible()); });
    blinking.setRunning(true);
    QTest::qWait(500);
    EXPECT_EQ(seen, QList<bool>{true}) << "visible for the first 0.6 s";
    ASSERT_TRUE(waitUntil([&] { return seen.size() >= 3; }, 3000));
    EXPECT_EQ(seen.mid(0, 3), (QList<bool>{true, false, true}));
}

QImage drawFigure(int wrongGuesses) {
    QImage image(100, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // The body is drawn in white and the gallows in blue, on a 100 by 120 canvas.
    HangmanFigure{wrongGuesses, Qt::white, QColor(0, 0, 255), 100, 120}.paint(painter, {0, 0});
    return image;
}

// How many pixels carry the body's colour (white).
int bodyPixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        // White has red 255 and the blue gallows red 0, so only body pixels count.
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y).red() > 128;
    }
    return count;
}

TEST(HangmanFigure, OneMorePartPerWrongGuessUpToSix) {
    EXPECT_EQ(bodyPixels(drawFigure(0)), 0) << "only the gallows";
    int previous = 0;
    for (int wrong = 1; wrong <= 6; ++wrong) {
        const int pixels = bodyPixels(drawFigure(wrong));
        EXPECT_GT(pixels, previous) << wrong;
        previous = pixels;
    }
    EXPECT_EQ(drawFigure(9), drawFigure(6)) << "beyond six the figure stays whole";
    EXPECT_GT(drawFigure(0).pixelColor(20, 60).blue(), 128) << "the post stands at x 20";
}

}  // namespace
