#pragma once

#include <QByteArray>
#include <QFuture>
#include <QImage>
#include <QList>
#include <QSize>

#include <functional>
#include <optional>

// Decodes GIF and animated WebP data into frames with their delays, and any
// image data into a still. Data from outside is decoded under limits: a frame
// whose header claims a canvas over the allocation limit is refused before a
// pixel is decoded, and the limit stops one whose header understated it; an
// animation over the frame cap, or whose frames together would exceed the
// frame budget, keeps only its first frame. APNG data shows its default image
// as a still, since Qt's PNG reader sees only that.
namespace AnimatedImageDecoder {

struct Frame {
    QImage image;
    double duration = 0;
};

inline constexpr int allocationLimitMiB = 128;
inline constexpr int frameCap = 300;
// All decoded frames of one animation together.
inline constexpr qint64 frameBudgetBytes = 256LL * 1024 * 1024;
inline constexpr double defaultFrameDelay = 0.1;
inline constexpr double minimumFrameDelay = 0.001;

// Every decodable frame in file order; undecodable frames are left out. Once
// asked to stop, it ends after the frame it is on, with what it has.
QList<Frame> decodeFrames(const QByteArray& data, const std::function<bool()>& stopRequested = {});

// The same on the decoding worker, so the caller's thread never waits on it.
// A future cancelled before the worker reaches it is never decoded, and one
// cancelled while decoding stops after its current frame, so an animation
// nobody will see holds the worker no longer than that.
QFuture<QList<Frame>> decodeFramesOnWorker(const QByteArray& data);

// The first frame; none when undecodable or its canvas is too large. A
// format names the data's format where its bytes may not tell.
std::optional<QImage> decodeStill(const QByteArray& data, const char* format = nullptr);

// The same on the decoding worker.
QFuture<std::optional<QImage>> decodeStillOnWorker(const QByteArray& data);

// Whether a canvas of this size, as a header tells it, may be decoded. An
// unknown size passes: the allocation limit still holds while decoding.
bool canvasFits(QSize canvas);

// How many frames the data holds, without decoding more than the header.
int frameCount(const QByteArray& data);

// A stored delay in milliseconds as seconds: delays of 1 ms or less, or
// missing ones (negative), fall back to the default.
double frameDelay(int delayMs);

}  // namespace AnimatedImageDecoder
