#include "platform/animated_image_decoder.h"
#include "support/animated_gif.h"

#include <gtest/gtest.h>
#include <QBuffer>
#include <QImage>

namespace {

QByteArray png(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST(AnimatedImageDecoder, GifFramesKeepTheirOwnDelays) {
    const auto frames = AnimatedImageDecoder::decodeFrames(animatedGif({2, 0, 50}));
    ASSERT_EQ(frames.size(), 3);
    EXPECT_DOUBLE_EQ(frames[0].duration, 0.02);
    EXPECT_DOUBLE_EQ(frames[1].duration, 0.1) << "no delay falls back to the default";
    EXPECT_DOUBLE_EQ(frames[2].duration, 0.5);
    EXPECT_EQ(frames[1].image.size(), QSize(1, 1));
    EXPECT_EQ(AnimatedImageDecoder::frameCount(animatedGif({2, 0, 50})), 3);
}

TEST(AnimatedImageDecoder, DelayRule) {
    const struct {
        int ms;
        double seconds;
    } cases[] = {{20, 0.02}, {1, 0.1}, {0, 0.1}, {-1, 0.1}, {2, 0.002}, {1500, 1.5}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(AnimatedImageDecoder::frameDelay(c.ms), c.seconds) << c.ms;
}

TEST(AnimatedImageDecoder, StillAndBrokenData) {
    const auto still = AnimatedImageDecoder::decodeFrames(png(4, 3));
    ASSERT_EQ(still.size(), 1);
    EXPECT_EQ(still[0].image.size(), QSize(4, 3));
    EXPECT_EQ(AnimatedImageDecoder::frameCount(png(4, 3)), 1);
    EXPECT_TRUE(AnimatedImageDecoder::decodeFrames("not an image").isEmpty());
    EXPECT_EQ(AnimatedImageDecoder::frameCount("not an image"), 0);
}

TEST(AnimatedImageDecoder, AnimationOverTheFrameCapKeepsOnlyItsFirstFrame) {
    const QList<int> delays(AnimatedImageDecoder::frameCap + 1, 3);
    const auto frames = AnimatedImageDecoder::decodeFrames(animatedGif(delays));
    ASSERT_EQ(frames.size(), 1);
    EXPECT_EQ(frames[0].image.size(), QSize(1, 1));
}

TEST(AnimatedImageDecoder, RefusesImagesOverTheAllocationLimit) {
    // A GIF whose screen claims 20000 × 20000 pixels, 1.6 GB once decoded.
    QByteArray huge = animatedGif({3, 3});
    huge.replace(6, 4, QByteArray::fromHex("204E204E"));
    EXPECT_TRUE(AnimatedImageDecoder::decodeFrames(huge).isEmpty());
}

}  // namespace
