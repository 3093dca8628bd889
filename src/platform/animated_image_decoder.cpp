#include "platform/animated_image_decoder.h"

#include <QBuffer>
#include <QImageReader>
#include <QPromise>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace AnimatedImageDecoder {

namespace {

// Decoded images hold four bytes a pixel.
constexpr qint64 bytesPerPixel = 4;

// The limit is process-wide in Qt; it is set once, before the first reader
// of any thread uses it.
void applyAllocationLimit() {
    static const bool applied = [] {
        QImageReader::setAllocationLimit(allocationLimitMiB);
        return true;
    }();
    (void)applied;
}

// One worker: a second heavy animation waits for the first instead of
// doubling what is held while decoding.
QThreadPool& worker() {
    static QThreadPool* pool = [] {
        auto* created = new QThreadPool;
        created->setMaxThreadCount(1);
        return created;
    }();
    return *pool;
}

class Source {
public:
    explicit Source(const QByteArray& data, const char* format = nullptr) {
        applyAllocationLimit();
        buffer_.setData(data);
        buffer_.open(QIODevice::ReadOnly);
        reader_.setDevice(&buffer_);
        if (format)
            reader_.setFormat(format);
    }

    QImageReader& reader() { return reader_; }

private:
    QBuffer buffer_;
    QImageReader reader_;
};

// An animation over a limit is shown as its first frame, still.
QList<Frame> still(const QImage& first) {
    return first.isNull() ? QList<Frame>{} : QList<Frame>{{first, defaultFrameDelay}};
}

QImage firstImage(const QList<Frame>& frames) {
    return frames.isEmpty() ? QImage() : frames.first().image;
}

}  // namespace

double frameDelay(int delayMs) {
    const double seconds = delayMs / 1000.0;
    return seconds > minimumFrameDelay ? seconds : defaultFrameDelay;
}

bool canvasFits(QSize canvas) {
    return !canvas.isValid() || bytesPerPixel * canvas.width() * canvas.height() <= allocationLimitMiB * 1024LL * 1024;
}

int frameCount(const QByteArray& data) {
    Source source(data);
    if (!source.reader().canRead())
        return 0;
    return qMax(1, source.reader().imageCount());
}

std::optional<QImage> decodeStill(const QByteArray& data, const char* format) {
    Source source(data, format);
    if (!canvasFits(source.reader().size()))
        return std::nullopt;
    QImage image = source.reader().read();
    if (image.isNull())
        return std::nullopt;
    return image;
}

// Qt's GIF reader reports a small frame's own size as the canvas when the
// screen is much larger, yet decodes every frame onto the whole screen; so
// the budget goes by the frames as decoded. Those still to come are taken to
// be as large as the last, and the allocation limit stops any single one.
QList<Frame> decodeFrames(const QByteArray& data, const std::function<bool()>& stopRequested) {
    Source source(data);
    QImageReader& reader = source.reader();
    if (!reader.canRead())
        return {};
    const int count = reader.imageCount();
    QList<Frame> frames;
    qint64 heldBytes = 0;
    for (int i = 0; i < qMax(1, count); ++i) {
        if (i > 0 && stopRequested && stopRequested())
            break;
        if (!canvasFits(reader.size()))
            return still(firstImage(frames));
        QImage image;
        if (!reader.read(&image)) {
            if (!reader.jumpToNextImage())
                break;
            continue;
        }
        heldBytes += image.sizeInBytes();
        frames.append({image, frameDelay(reader.nextImageDelay())});
        if (count > frameCap || heldBytes + (count - i - 1) * image.sizeInBytes() > frameBudgetBytes)
            return still(firstImage(frames));
    }
    return frames;
}

QFuture<QList<Frame>> decodeFramesOnWorker(const QByteArray& data) {
    return QtConcurrent::run(&worker(), [data](QPromise<QList<Frame>>& promise) {
        promise.addResult(decodeFrames(data, [&promise] { return promise.isCanceled(); }));
    });
}

QFuture<std::optional<QImage>> decodeStillOnWorker(const QByteArray& data) {
    return QtConcurrent::run(&worker(), [data] { return decodeStill(data); });
}

}  // namespace AnimatedImageDecoder
