#include "platform/animated_image_decoder.h"

#include <QBuffer>
#include <QImageReader>

namespace AnimatedImageDecoder {

namespace {

std::unique_ptr<QImageReader> openReader(QBuffer& buffer) {
    buffer.open(QIODevice::ReadOnly);
    auto reader = std::make_unique<QImageReader>(&buffer);
    reader->setAllocationLimit(allocationLimitMiB);
    return reader;
}

QImage firstFrameOnly(const QByteArray& data) {
    QBuffer buffer;
    buffer.setData(data);
    auto reader = openReader(buffer);
    return reader->read();
}

}  // namespace

double frameDelay(int delayMs) {
    const double seconds = delayMs / 1000.0;
    return seconds > minimumFrameDelay ? seconds : defaultFrameDelay;
}

int frameCount(const QByteArray& data) {
    QBuffer buffer;
    buffer.setData(data);
    auto reader = openReader(buffer);
    if (!reader->canRead())
        return 0;
    return qMax(1, reader->imageCount());
}

QList<Frame> decodeFrames(const QByteArray& data) {
    QBuffer buffer;
    buffer.setData(data);
    auto reader = openReader(buffer);
    if (!reader->canRead())
        return {};
    const int count = reader->imageCount();
    if (count > frameCap) {
        const QImage first = firstFrameOnly(data);
        return first.isNull() ? QList<Frame>{} : QList<Frame>{{first, defaultFrameDelay}};
    }
    QList<Frame> frames;
    const int attempts = qMax(1, count);
    for (int i = 0; i < attempts; ++i) {
        QImage image;
        if (!reader->read(&image)) {
            if (!reader->jumpToNextImage())
                break;
            continue;
        }
        frames.append({image, frameDelay(reader->nextImageDelay())});
    }
    return frames;
}

}  // namespace AnimatedImageDecoder
