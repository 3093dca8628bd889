/*
 * Opens a non-blocking listening socket on the IPv4 loopback address and accepts clients from the
 * event loop, emitting each new descriptor through accepted. listen creates, binds and starts
 * watching the socket, and acceptPending drains the kernel's queue on each readable wake-up.
 * setAccepting and the retry timer both feed updateNotifier, which enables the notifier only while
 * accepting is wanted and no retry pause runs, so a paused or failing listener stops waking the
 * main thread.
 */
#include "api/api_listener.h"

#include "platform/socket_owner.h"

#include <QLoggingCategory>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

Q_LOGGING_CATEGORY(lcListener, "com.zuv-notch-ui.APIListener")

using namespace std::chrono_literals;

// Bounds the work of one wake-up, so a flood of clients cannot hold the main
// thread; the notifier fires again for the rest.
constexpr int acceptsPerWakeUp = 64;
// How long accepting pauses after an accept error other than an empty or interrupted queue.
constexpr auto retryDelay = 100ms;

// The default argument reads errno at the call, so call this before any other system call can
// overwrite it.
QString systemError(int error = errno) {
    return QString::fromLocal8Bit(strerror(error));
}

// When a program of another user took the port first, the user's scripts
// would reach it instead of the app: the log says so, not just that the
// address is busy.
QString listenError(quint16 port) {
    // Saved first, since the owner lookup may make system calls that overwrite errno.
    const int error = errno;
    // Only EADDRINUSE triggers the lookup; an unknown owner or one that is this user keeps the
    // plain system message.
    const auto owner = error == EADDRINUSE ? SocketOwner::ofListener(port) : std::nullopt;
    if (owner && *owner != ::getuid())
        return QStringLiteral("port %1 is held by another user's program (uid %2)").arg(port).arg(*owner);
    return systemError(error);
}

}  // namespace

APIListener::APIListener(QObject* parent) : QObject(parent) {
    retry_.setSingleShot(true);
    retry_.setInterval(retryDelay);
    connect(&retry_, &QTimer::timeout, this, &APIListener::updateNotifier);
}

APIListener::~APIListener() {
    // Nothing was opened when listen never succeeded.
    if (descriptor_ < 0)
        return;
    // The notifier goes first so it never watches a closed descriptor.
    notifier_.reset();
    ::close(descriptor_);
}

std::optional<QString> APIListener::listen(quint16 port, int backlog) {
    // Non-blocking so accept4 returns EAGAIN rather than blocking the event loop once the queue is
    // empty.
    const int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (descriptor < 0)
        return systemError();
    const int reuse = 1;
    ::setsockopt(descriptor, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    // Bound to loopback only, so other machines cannot connect.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // getsockname writes back the bound port, which is the kernel's pick when port is 0.
    if (::bind(descriptor, reinterpret_cast<const sockaddr*>(&address), size) != 0 ||
        ::listen(descriptor, backlog) != 0 ||
        ::getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        // Built before close, which could change errno.
        const QString error = listenError(port);
        ::close(descriptor);
        return error;
    }
    descriptor_ = descriptor;
    port_ = ntohs(address.sin_port);
    notifier_ = std::make_unique<QSocketNotifier>(descriptor_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &APIListener::acceptPending);
    // Applies a pause that setAccepting requested before listen was called.
    updateNotifier();
    return std::nullopt;
}

void APIListener::setAccepting(bool accepting) {
    accepting_ = accepting;
    // The loop in acceptPending rechecks accepting_ after each emitted connection, so a slot that
    // pauses us stops it at once.
    updateNotifier();
}

void APIListener::updateNotifier() {
    if (notifier_)
        notifier_->setEnabled(accepting_ && !retry_.isActive());
}

void APIListener::acceptPending() {
    for (int accepts = 0; accepts < acceptsPerWakeUp && accepting_; ++accepts) {
        const int connection = ::accept4(descriptor_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (connection >= 0) {
            emit accepted(connection);
            continue;
        }
        // Interrupted or aborted accepts use up one of the 64 attempts but do not end the wake-up.
        if (errno == EINTR || errno == ECONNABORTED)
            continue;
        // An empty queue ends the wake-up and leaves the notifier enabled.
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return;
        qCWarning(lcListener).noquote() << "Could not accept a connection:" << systemError();
        // Any other error pauses the notifier for retryDelay, after which the timer's timeout
        // re-enables it.
        retry_.start();
        updateNotifier();
        return;
    }
}

#include "moc_api_listener.cpp"
