/*
 * Checks AnimatedImageDecoder on in-memory images. It covers frame delays and their fallback,
 * still and broken data, the frame cap, stop requests and memory limits. The test GIFs come from
 * animatedGif, whose list gives each frame's delay and whose optional size sets the canvas. The
 * budget tests add up the bytes of the QImages kept. One of them also measures peak resident
 * memory through /proc, and skips where that peak cannot be reset.
 */
#include "platform/animated_image_decoder.h"
#include "support/animated_gif.h"

#include <gtest/gtest.h>
#include <QBuffer>
#include <QFile>
#include <QImage>

#include <functional>
#include <optional>

namespace {

// Encodes a red w × h ARGB image as PNG bytes in memory, which gives a single-frame input.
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
    // GIF stores delays in hundredths of a second, so 2 arrives as 20 ms and 50 as 500 ms. The 0
    // goes through frameDelay's default.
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
    // One frame over frameCap cuts the animation to its first frame instead of keeping frameCap
    // frames.
    const QList<int> delays(AnimatedImageDecoder::frameCap + 1, 3);
    const auto frames = AnimatedImageDecoder::decodeFrames(animatedGif(delays));
    ASSERT_EQ(frames.size(), 1);
    EXPECT_EQ(frames[0].image.size(), QSize(1, 1));
}

TEST(AnimatedImageDecoder, AStopRequestEndsTheDecodeAfterTheFrameItIsOn) {
    int asked = 0;
    // The callback returns true on its second call, so two of the four frames come back. Even a
    // callback that always returns true leaves the PNG its one frame.
    const auto frames = AnimatedImageDecoder::decodeFrames(animatedGif({5, 5, 5, 5}), [&] { return ++asked == 2; });
    EXPECT_EQ(frames.size(), 2);
    EXPECT_EQ(AnimatedImageDecoder::decodeFrames(png(4, 3), [] { return true; }).size(), 1)
        << "the first frame is always decoded";
}

qint64 heldBytes(const QList<AnimatedImageDecoder::Frame>& frames) {
    qint64 bytes = 0;
    for (const auto& frame : frames)
        bytes += frame.image.sizeInBytes();
    return bytes;
}

// Resident memory in KiB, from the process's status.
qint64 statusKiB(const QByteArray& field) {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // A matching line reads as the field, a colon, spaces, then a number and kB. Skipping the name
    // and colon, trimming, and taking the first word leaves the number in KiB. An unreadable file
    // or a missing field gives 0.
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

// How far resident memory peaks above its level before `work`; none where
// the kernel does not let the peak be reset.
std::optional<qint64> peakGrowthBytes(const std::function<void()>& work) {
    QFile clearRefs("/proc/self/clear_refs");
    // Writing 5 to clear_refs asks Linux to reset the peak, VmHWM, to the current resident size. A
    // failed open or a short write means no measurement is possible.
    if (!clearRefs.open(QIODevice::WriteOnly) || clearRefs.write("5") != 1)
        return std::nullopt;
    clearRefs.close();
    const qint64 before = statusKiB("VmRSS");
    work();
    return (statusKiB("VmHWM") - before) * 1024;
}

// A few bytes a frame on a large canvas decode to the whole canvas each.
TEST(AnimatedImageDecoder, FramesTogetherStayWithinTheBudget) {
    const struct {
        QSize canvas;
        int frames;
        int kept;
    } cases[] = {
        {{2048, 2048}, 16, 16},  // 16 MiB a frame: exactly the budget
        {{2048, 2048}, 17, 1},
        {{2000, 2000}, 200, 1},
        {{3000, 3000}, 300, 1},  // 10.8 GB were all frames decoded
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.canvas.width() << " x " << c.canvas.height() << ", " << c.frames);
        // Going over the budget by a single frame keeps only the first frame, not as many frames
        // as would fit, as the 17-frame case shows.
        const auto frames = AnimatedImageDecoder::decodeFrames(animatedGif(QList<int>(c.frames, 5), c.canvas));
        ASSERT_EQ(frames.size(), c.kept);
        EXPECT_EQ(frames[0].image.size(), c.canvas);
        EXPECT_LE(heldBytes(frames), AnimatedImageDecoder::frameBudgetBytes);
    }
}

// 40 frames of 16 MiB each once decoded: more than the budget, so the
// frames after the first are never decoded.
TEST(AnimatedImageDecoder, AnAnimationOverTheBudgetStaysFarBelowItWhileDecoding) {
    const QByteArray gif = animatedGif(QList<int>(40, 5), QSize(2048, 2048));
    const auto growth = peakGrowthBytes([&] { EXPECT_EQ(AnimatedImageDecoder::decodeFrames(gif).size(), 1); });
    if (!growth)
        GTEST_SKIP() << "the peak of resident memory cannot be reset here";
    // Staying under a quarter of the budget shows that the refusal comes before the later frames
    // are decoded, rather than after decoding and dropping them.
    EXPECT_LT(*growth, AnimatedImageDecoder::frameBudgetBytes / 4);
}

TEST(AnimatedImageDecoder, RefusesImagesOverTheAllocationLimit) {
    // A GIF whose screen claims 20000 × 20000 pixels, 1.6 GB once decoded.
    QByteArray huge = animatedGif({3, 3});
    // Bytes 6 to 9 follow the six-byte GIF signature and hold the logical screen's width and
    // height, so only the declared size changes. The result is no frames at all, not even a first
    // frame.
    huge.replace(6, 4, QByteArray::fromHex("204E204E"));
    EXPECT_TRUE(AnimatedImageDecoder::decodeFrames(huge).isEmpty());
}

}  // namespace
