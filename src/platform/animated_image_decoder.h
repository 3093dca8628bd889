#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

// Decodes GIF and animated WebP data into frames with their delays. Data from
// outside is decoded under an allocation limit and a frame cap: an animation
// over the cap keeps only its first frame. APNG data shows its default image
// as a still, since Qt's PNG reader sees only that.
namespace AnimatedImageDecoder {

struct Frame {
    QImage image;
    double duration = 0;
};

inline constexpr int allocationLimitMiB = 128;
inline constexpr int frameCap = 300;
inline constexpr double defaultFrameDelay = 0.1;
inline constexpr double minimumFrameDelay = 0.001;

// Every decodable frame in file order; undecodable frames are left out.
QList<Frame> decodeFrames(const QByteArray& data);

// How many frames the data holds, without decoding more than the header.
int frameCount(const QByteArray& data);

// A stored delay in milliseconds as seconds: delays of 1 ms or less, or
// missing ones (negative), fall back to the default.
double frameDelay(int delayMs);

}  // namespace AnimatedImageDecoder
