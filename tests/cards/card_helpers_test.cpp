/*
 * Checks the small helpers behind card text, image reveal and card motion with fixed inputs and
 * exact expected results. The text helpers join a name to a message and count or cut text by
 * user-perceived characters. The image helpers build shrinking reveal frames and downsample
 * without blending, and the motion helpers give the spring easing curves and their durations.
 */
#include "cards/card_motion.h"
#include "cards/card_text.h"
#include "cards/pixel_reveal.h"

#include <gtest/gtest.h>

namespace {

// An empty name drops the separator too, so only the message remains.
TEST(CardText, FullTextPutsTheNameBeforeTheMessage) {
    EXPECT_EQ(cardFullText("Zuv", "hi"), "Zuv : hi");
    EXPECT_EQ(cardFullText("", "hi"), "hi");
    EXPECT_EQ(cardFullText("", ""), "");
}

TEST(CardText, CountsUserPerceivedCharacters) {
    // Each row gives a text, its character count, a prefix length and the text that prefix must
    // return; an accent with a combining mark, an emoji with a skin-tone modifier and a flag of
    // two regional indicators each count as one.
    const struct {
        QString text;
        int count;
        int prefix;
        QString prefixText;
    } cases[] = {
        {"abc", 3, 2, "ab"},
        {"a\nb", 3, 2, "a\n"},
        {QString::fromUtf8("e\u0301t\u00e9"), 3, 1, QString::fromUtf8("e\u0301")},
        {QString::fromUtf8("👍🏽ok"), 3, 1, QString::fromUtf8("👍🏽")},
        {QString::fromUtf8("🇫🇷!"), 2, 1, QString::fromUtf8("🇫🇷")},
        {"", 0, 3, ""},
    };
    for (const auto& c : cases) {
        const GraphemeText text(c.text);
        EXPECT_EQ(text.count(), c.count) << c.text.toStdString();
        EXPECT_EQ(text.prefix(c.prefix), c.prefixText) << c.text.toStdString();
        // Past the end a prefix returns the whole text, and a prefix of zero is empty.
        EXPECT_EQ(text.prefix(99), c.text);
        EXPECT_EQ(text.prefix(0), "");
    }
}

TEST(PixelReveal, FramesShrinkByTheirFactorsAndEndWithTheImage) {
    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(Qt::red);
    const QList<QImage> frames = PixelReveal::frames(image, image.size());
    // The three smallest frames all come out 2 by 2; only the last is full size.
    const QList<QSize> sizes{{2, 2}, {2, 2}, {2, 2}, {4, 2}, {9, 4}, {19, 9}, {40, 20}};
    ASSERT_EQ(frames.size(), sizes.size());
    for (int i = 0; i < sizes.size(); ++i)
        EXPECT_EQ(frames[i].size(), sizes[i]) << i;
    EXPECT_EQ(frames.last().cacheKey(), image.cacheKey()) << "the last frame is the image itself";
}

// A huge image would be converted and scaled again at every paint.
TEST(PixelReveal, FramesLargerThanCanBeShownAreTheImageFittedToThatSize) {
    QImage image(4000, 1000, QImage::Format_Grayscale8);
    image.fill(Qt::gray);
    // A 4000 by 1000 image fitted into 400 by 200 keeps its 4 to 1 ratio, so the full-size frames
    // are 400 by 100.
    const QList<QImage> frames = PixelReveal::frames(image, QSize(400, 200));
    const QList<QSize> sizes{{60, 15}, {120, 30}, {240, 60}, {400, 100}, {400, 100}, {400, 100}, {400, 100}};
    ASSERT_EQ(frames.size(), sizes.size());
    for (int i = 0; i < sizes.size(); ++i)
        EXPECT_EQ(frames[i].size(), sizes[i]) << i;
    EXPECT_EQ(frames.last().format(), QImage::Format_ARGB32_Premultiplied);
}

TEST(PixelReveal, DownsamplingKeepsPixelsUnblended) {
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            image.setPixelColor(x, y, Qt::black);
    // The top two rows are black and the bottom two white; halving must give one pure black and
    // one pure white pixel, never grey.
    const QImage small = downsampleImage(image, 0.5);
    ASSERT_EQ(small.size(), QSize(2, 2));
    EXPECT_EQ(small.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(small.pixelColor(1, 1), QColor(Qt::white));
}

TEST(CardMotion, SpringsStartAtRestAndSettleOnTheTarget) {
    for (auto kind : {CardMotion::Spring::Widen, CardMotion::Spring::ImageIn, CardMotion::Spring::Minimize}) {
        const QEasingCurve curve = CardMotion::spring(kind);
        EXPECT_NEAR(curve.valueForProgress(0), 0, 1e-9);
        EXPECT_DOUBLE_EQ(curve.valueForProgress(1), 1);
        EXPECT_NEAR(curve.valueForProgress(0.95), 1, 0.01);
        EXPECT_GT(CardMotion::springDurationMs(kind), 200);
        EXPECT_LT(CardMotion::springDurationMs(kind), 1000);
    }
    // Under-damped: it overshoots a little before settling.
    double peak = 0;
    // Samples t from 0 to 0.99 in steps of 0.01 and keeps the highest value reached.
    for (double t = 0; t < 1; t += 0.01)
        peak = std::max(peak, CardMotion::springValue(0.35, 0.75, t));
    EXPECT_GT(peak, 1.0);
    EXPECT_LT(peak, 1.05);
}

}  // namespace
