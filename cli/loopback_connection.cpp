/*
 * Carries one HTTP exchange over a non-blocking TCP socket to the loopback address. The
 * constructor creates the socket, connects to the port, and stops if a different user owns the
 * listening server. exchange sends the whole request, then reads into an HttpReplyParser until the
 * parser reports the reply complete or the peer closes. Every wait goes through waitFor, which
 * polls against the inactivity time-out. System errors become TransportError. The destructor
 * closes the descriptor.
 */
#include "loopback_connection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>

#include "platform/socket_owner.h"
#include "transport_error.h"

namespace {

[[noreturn]] void failWithErrno(int error) {
    // Resets and broken pipes get a plain message; other errno values are described by strerror.
    if (error == ECONNRESET || error == EPIPE) {
        throw TransportError{TransportError::Kind::network, "connection reset by the server"};
    }
    throw TransportError{TransportError::Kind::network, std::strerror(error)};
}

// poll() takes whole milliseconds as an int; longer waits run in slices.
int pollSliceMilliseconds(double secondsLeft) {
    // An infinite time-out maps to -1, which makes poll wait without limit.
    if (std::isinf(secondsLeft)) {
        return -1;
    }
    // Rounding up keeps a wait like 0.0004 s at 1 ms instead of 0, which would spin. The clamp
    // caps one slice at INT_MAX milliseconds, and waitFor loops for the rest.
    return static_cast<int>(std::min(std::ceil(secondsLeft * 1000.0), static_cast<double>(INT_MAX)));
}

}  // namespace

LoopbackConnection::LoopbackConnection(int port, double inactivityTimeoutSeconds)
    : timeoutSeconds_(inactivityTimeoutSeconds) {
    // Non-blocking, so connecting and each read or write go through waitFor's time-out. CLOEXEC
    // keeps the descriptor out of any child process.
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) {
        failWithErrno(errno);
    }
    connectToPort(port);
    refuseAnotherUsersServer();
}

LoopbackConnection::~LoopbackConnection() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

HttpReplyParser LoopbackConnection::exchange(std::string_view request) {
    sendAll(request);
    return receiveReply();
}

void LoopbackConnection::connectToPort(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int error = 0;
    // A non-blocking connect normally returns EINPROGRESS. Once the socket is writable, SO_ERROR
    // holds the outcome, which is 0 on success.
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        error = errno;
        if (error == EINPROGRESS || error == EINTR) {
            waitFor(POLLOUT);
            socklen_t length = sizeof error;
            ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length);
        }
    }
    // A refusal means nothing is listening on the port; it gets its own kind, apart from other
    // network errors.
    if (error == ECONNREFUSED) {
        throw TransportError{TransportError::Kind::cannotConnect, {}};
    }
    if (error != 0) {
        failWithErrno(error);
    }
}

// Another user's program may have taken the port before the app started
// (at login, say); it must not read the user's texts nor answer their
// scripts. When the kernel cannot tell, the request goes out as it always did.
void LoopbackConnection::refuseAnotherUsersServer() {
    // When the owner cannot be found, the connection goes ahead.
    const auto owner = SocketOwner::ofServer(fd_);
    if (owner && *owner != ::getuid()) {
        throw TransportError{TransportError::Kind::heldByAnotherUser, std::to_string(*owner)};
    }
}

void LoopbackConnection::sendAll(std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL makes a closed peer show up as EPIPE instead of raising SIGPIPE. A partial
        // send advances past the bytes the kernel took.
        const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent >= 0) {
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            waitFor(POLLOUT);
        } else if (errno != EINTR) {
            failWithErrno(errno);
        }
    }
}

HttpReplyParser LoopbackConnection::receiveReply() {
    HttpReplyParser parser;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t received = ::recv(fd_, buffer, sizeof buffer, 0);
        if (received > 0) {
            // Returns as soon as the parser has the full reply, without waiting for the server to
            // close the connection.
            if (parser.feed(std::string_view(buffer, static_cast<std::size_t>(received)))) {
                return parser;
            }
        } else if (received == 0) {
            // Zero bytes means an orderly close. finish throws if the reply is incomplete;
            // otherwise the reply is what arrived.
            parser.finish();
            return parser;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            waitFor(POLLIN);
        } else if (errno != EINTR) {
            failWithErrno(errno);
        }
    }
}

// Waits until the socket is ready; a silence as long as the time-out ends the
// request. Errors and hang-ups count as ready, so the next call reports them.
void LoopbackConnection::waitFor(short events) {
    using Clock = std::chrono::steady_clock;
    // The clock restarts on each call, so the time-out measures silence within this one wait.
    // EINTR and slice expiry loop back and recompute what is left.
    const auto start = Clock::now();
    for (;;) {
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        const double left = timeoutSeconds_ - elapsed;
        if (left <= 0) {
            throw TransportError{TransportError::Kind::timedOut, {}};
        }
        pollfd watched{fd_, events, 0};
        // With a 300 s time-out, the slice is 300000 ms. When poll returns 0, the next pass finds
        // no time left and throws timedOut.
        const int ready = ::poll(&watched, 1, pollSliceMilliseconds(left));
        if (ready > 0) {
            return;
        }
        if (ready < 0 && errno != EINTR) {
            failWithErrno(errno);
        }
    }
}
