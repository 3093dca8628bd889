#include "cards/animated_image_player.h"

AnimatedImagePlayer::AnimatedImagePlayer(QObject* parent) : QObject(parent) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &AnimatedImagePlayer::advance);
}

void AnimatedImagePlayer::loadData(const QByteArray& data) {
    if (loaded_ && data == currentData_)
        return;
    timer_.stop();
    loaded_ = true;
    currentData_ = data;
    frames_ = AnimatedImageDecoder::decodeFrames(data);
    index_ = 0;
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
