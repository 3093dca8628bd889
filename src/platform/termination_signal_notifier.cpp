/*
 * Turns SIGTERM, SIGINT and SIGHUP into the Qt signal terminationRequested. The handler writes
 * each signal number as one byte into a nonblocking socket pair. A QSocketNotifier on the read end
 * calls readSignals(), which emits once per byte. handlerWriteEnd is the only state the handler
 * touches.
 */
#include "platform/termination_signal_notifier.h"

#include <QLoggingCategory>
#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace {

Q_LOGGING_CATEGORY(lcTermination, "com.zuv-notch-ui.TerminationSignalNotifier")

constexpr int terminationSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The handler may run on any thread, between any two instructions.
std::atomic<int> handlerWriteEnd = -1;
// Only lock-free atomics may be used from a signal handler, so the build fails on any other kind.
static_assert(std::atomic<int>::is_always_lock_free);

void onTerminationSignal(int signalNumber) {
    // write() may change errno under the code the signal interrupted, so it is put back
    // afterwards.
    const int savedErrno = errno;
    const char byte = char(signalNumber);
    // When the pair is full, a request to end is already waiting there.
    [[maybe_unused]] const ssize_t written = ::write(handlerWriteEnd.load(), &byte, 1);
    errno = savedErrno;
}

}  // namespace

TerminationSignalNotifier::TerminationSignalNotifier(QObject* parent) : QObject(parent) {
    // Both ends are nonblocking: a full buffer drops the byte instead of blocking the handler, and
    // readSignals stops at EAGAIN. On failure no handler is installed.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, sockets_) != 0) {
        qCWarning(lcTermination).noquote() << "Termination signals end the app at once:" << strerror(errno);
        return;
    }
    handlerWriteEnd = sockets_[1];
    notifier_ = std::make_unique<QSocketNotifier>(sockets_[0], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &TerminationSignalNotifier::readSignals);
    catchSignals();
}

// The old actions are restored before the write end is cleared and closed.
TerminationSignalNotifier::~TerminationSignalNotifier() {
    for (const Replaced& replaced : replaced_)
        ::sigaction(replaced.signalNumber, &replaced.action, nullptr);
    if (sockets_[0] < 0)
        return;
    handlerWriteEnd = -1;
    notifier_.reset();
    ::close(sockets_[0]);
    ::close(sockets_[1]);
}

void TerminationSignalNotifier::catchSignals() {
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls that the signal interrupts resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : terminationSignals) {
        struct sigaction previous {};
        // Only actions that were actually replaced are recorded, so the destructor restores just
        // those.
        if (::sigaction(signalNumber, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN)
            continue;
        if (::sigaction(signalNumber, &action, nullptr) == 0)
            replaced_.push_back({signalNumber, previous});
    }
}

void TerminationSignalNotifier::readSignals() {
    char numbers[16];
    ssize_t size;
    while ((size = ::read(sockets_[0], numbers, sizeof numbers)) > 0) {
        for (ssize_t i = 0; i < size; ++i)
            emit terminationRequested(numbers[i]);
    }
}

#include "moc_termination_signal_notifier.cpp"
