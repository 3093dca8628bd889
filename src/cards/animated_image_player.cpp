#include "cards/animated_image_player.h"

AnimatedImagePlayer::AnimatedImagePlayer(QObject* parent) : QObject(parent) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &AnimatedImagePlayer::advance);
    connect(&decoded_, &QFutureWatcherBase::finished, this, &AnimatedImagePlayer::framesDecoded);
}

// Data still waiting for the worker is dropped rather than decoded for no one.
AnimatedImagePlayer::~AnimatedImagePlayer() {
    decoded_.cancel();
}

void AnimatedImagePlayer::loadData(const QByteArray& data) {
    if (loaded_ && data == currentData_)
        return;
    decoded_.cancel();
    timer_.stop();
    loaded_ = true;
    currentData_ = data;
    frames_.clear();
    index_ = 0;
    decoding_ = true;
    // Replacing the future also drops a result of the old one still queued.
    decoded_.setFuture(AnimatedImageDecoder::decodeFramesOnWorker(data));
}

void AnimatedImagePlayer::framesDecoded() {
    decoding_ = false;
    frames_ = decoded_.result();
    if (frames_.isEmpty())
        return;
    show(0);
}

void AnimatedImagePlayer::show(int index) {
    index_ = index;
    image_ = frames_[index].image;
    emit frameChanged();
    if (frames_.size() > 1)
        timer_.start(int(frames_[index].duration * 1000));
}

void AnimatedImagePlayer::advance() {
    show(int((index_ + 1) % frames_.size()));
}

#include "moc_animated_image_player.cpp"
