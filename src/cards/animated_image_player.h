#pragma once

#include "platform/animated_image_decoder.h"

#include <QByteArray>
#include <QFutureWatcher>
#include <QObject>
#include <QTimer>

// Plays encoded image data frame by frame, each frame for its own delay,
// looping forever; data with one frame is shown still and arms no timer.
// Frames are decoded on the decoder's worker and arrive later, so a heavy
// animation never stalls the event loop.
class AnimatedImagePlayer : public QObject {
    Q_OBJECT
public:
    explicit AnimatedImagePlayer(QObject* parent = nullptr);
    ~AnimatedImagePlayer() override;

    // New data stops playback on the frame shown and restarts at frame 0
    // once decoded; the same bytes again leave playback as it is. Data that
    // decodes to nothing keeps the frame shown before.
    void loadData(const QByteArray& data);

    const QByteArray& currentData() const { return currentData_; }
    QImage currentImage() const { return image_; }
    int frameCount() const { return int(frames_.size()); }
    int currentFrameIndex() const { return index_; }
    bool isRunning() const { return timer_.isActive(); }
    bool isDecoding() const { return decoding_; }

signals:
    void frameChanged();

private:
    void framesDecoded();
    void show(int index);
    void advance();

    QByteArray currentData_;
    bool loaded_ = false;
    bool decoding_ = false;
    QFutureWatcher<QList<AnimatedImageDecoder::Frame>> decoded_;
    QList<AnimatedImageDecoder::Frame> frames_;
    int index_ = 0;
    QImage image_;
    QTimer timer_;
};
