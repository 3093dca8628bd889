#pragma once

#include <QObject>

#include <chrono>
#include <ctime>

class QSocketNotifier;

// A single-shot timer on a chosen Linux clock (a timerfd). With
// CLOCK_BOOTTIME the wait keeps counting while the machine is suspended,
// which QTimer's monotonic clock does not.
class ClockTimer : public QObject {
    Q_OBJECT
public:
    explicit ClockTimer(clockid_t clock, QObject* parent = nullptr);
    ~ClockTimer() override;

    // False when the kernel refused the timer.
    bool isValid() const { return fd_ >= 0; }

    // (Re)arms the timer; a zero or negative duration fires on the next loop
    // pass. Whole milliseconds: any count of them fits the kernel's seconds
    // and nanoseconds, so no wait, however long, wraps round to a short one.
    void start(std::chrono::milliseconds duration);
    void stop();

signals:
    void timeout();

private:
    void onReadable();

    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
};
