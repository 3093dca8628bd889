#include "core/clock_timer.h"

#include <QLoggingCategory>
#include <QSocketNotifier>

#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

Q_LOGGING_CATEGORY(lcClockTimer, "com.zuv-notch-ui.ClockTimer")

namespace {

itimerspec oneShotAfter(std::chrono::milliseconds duration) {
    itimerspec expiry{};
    // An all-zero it_value would disarm the timer instead of firing it.
    if (duration <= std::chrono::milliseconds(0)) {
        expiry.it_value.tv_nsec = 1;
        return expiry;
    }
    // Split before scaling: the count in nanoseconds would overflow past
    // about 292 years, where the kernel itself saturates.
    expiry.it_value.tv_sec = static_cast<time_t>(duration.count() / 1000);
    expiry.it_value.tv_nsec = static_cast<long>(duration.count() % 1000 * 1'000'000);
    return expiry;
}

}  // namespace

ClockTimer::ClockTimer(clockid_t clock, QObject* parent)
    : QObject(parent), fd_(timerfd_create(clock, TFD_NONBLOCK | TFD_CLOEXEC)) {
    if (fd_ < 0) {
        qCWarning(lcClockTimer) << "timerfd_create failed, errno" << errno;
        return;
    }
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &ClockTimer::onReadable);
}

ClockTimer::~ClockTimer() {
    if (fd_ < 0)
        return;
    delete notifier_;
    ::close(fd_);
}

void ClockTimer::start(std::chrono::milliseconds duration) {
    if (fd_ < 0)
        return;
    const itimerspec expiry = oneShotAfter(duration);
    if (timerfd_settime(fd_, 0, &expiry, nullptr) != 0)
        qCWarning(lcClockTimer) << "timerfd_settime failed, errno" << errno;
}

void ClockTimer::stop() {
    if (fd_ < 0)
        return;
    const itimerspec disarmed{};
    timerfd_settime(fd_, 0, &disarmed, nullptr);
}

void ClockTimer::onReadable() {
    std::uint64_t expirations = 0;
    // EAGAIN here means the timer was re-armed or stopped after it fired.
    if (::read(fd_, &expirations, sizeof expirations) != sizeof expirations)
        return;
    emit timeout();
}

#include "moc_clock_timer.cpp"
