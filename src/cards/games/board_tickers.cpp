/*
 * Runs two small timer animations: ThinkingDots steps a count through 0, 1, 2 every 450 ms, and
 * BlinkingText flips visibility every 600 ms. Each emits ticked so its owner repaints. setRunning
 * ignores repeat requests and resets the state on every real start or stop.
 */
#include "cards/games/board_tickers.h"

ThinkingDots::ThinkingDots(QObject* parent) : QObject(parent) {
    timer_.setInterval(450);
    connect(&timer_, &QTimer::timeout, this, [this] {
        dotCount_ = (dotCount_ + 1) % 3;
        emit ticked();
    });
}

void ThinkingDots::setRunning(bool running) {
    if (running == timer_.isActive())
        return;
    dotCount_ = 0;
    if (running)
        timer_.start();
    else
        timer_.stop();
}

BlinkingText::BlinkingText(QObject* parent) : QObject(parent) {
    timer_.setInterval(600);
    connect(&timer_, &QTimer::timeout, this, [this] {
        visible_ = !visible_;
        emit ticked();
    });
}

void BlinkingText::setRunning(bool running) {
    if (running == timer_.isActive())
        return;
    visible_ = true;
    if (running)
        timer_.start();
    else
        timer_.stop();
}

#include "moc_board_tickers.cpp"
