#include "support/user_listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace {

constexpr int reportLimitMs = 10000;

std::uint64_t readToEnd(int connection) {
    std::uint64_t received = 0;
    char buffer[4096];
    ssize_t size;
    while ((size = ::read(connection, buffer, sizeof buffer)) > 0)
        received += std::uint64_t(size);
    ::close(connection);
    return received;
}

// Reads connections as they come until told to stop.
std::uint64_t acceptUntilTold(int listener, int commands) {
    std::uint64_t received = 0;
    pollfd watched[2] = {{listener, POLLIN, 0}, {commands, POLLIN, 0}};
    while (::poll(watched, 2, -1) > 0 && watched[1].revents == 0) {
        const int connection = ::accept(listener, nullptr, nullptr);
        if (connection >= 0)
            received += readToEnd(connection);
    }
    return received;
}

std::uint64_t acceptQueued(int listener) {
    std::uint64_t received = 0;
    ::fcntl(listener, F_SETFL, O_NONBLOCK);
    for (int connection; (connection = ::accept(listener, nullptr, nullptr)) >= 0;)
        received += readToEnd(connection);
    return received;
}

[[noreturn]] void serve(uid_t uid, UserListener::Accepting accepting, int commands, int reports) {
    // The kernel records a socket's owner when the socket is made.
    if (uid != ::getuid() && (::setgid(uid) != 0 || ::setuid(uid) != 0))
        ::_exit(1);
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(listener, SOMAXCONN) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        ::_exit(1);
    const std::uint16_t port = ntohs(address.sin_port);
    ::write(reports, &port, sizeof port);
    std::uint64_t received = 0;
    char command = 0;
    if (accepting == UserListener::Accepting::atOnce)
        received = acceptUntilTold(listener, commands);
    else
        ::read(commands, &command, 1);
    received += acceptQueued(listener);
    ::write(reports, &received, sizeof received);
    ::_exit(0);
}

bool receive(int fd, void* data, std::size_t size) {
    pollfd watched{fd, POLLIN, 0};
    return ::poll(&watched, 1, reportLimitMs) > 0 && ::read(fd, data, size) == ssize_t(size);
}

}  // namespace

UserListener::UserListener(uid_t uid, Accepting accepting) {
    int commands[2];
    int reports[2];
    if (::pipe2(commands, O_CLOEXEC) != 0 || ::pipe2(reports, O_CLOEXEC) != 0)
        return;
    child_ = ::fork();
    if (child_ == 0) {
        ::close(commands[1]);
        ::close(reports[0]);
        serve(uid, accepting, commands[0], reports[1]);
    }
    ::close(commands[0]);
    ::close(reports[1]);
    toChild_ = commands[1];
    fromChild_ = reports[0];
    if (!receive(fromChild_, &port_, sizeof port_))
        port_ = 0;
}

UserListener::~UserListener() {
    if (child_ > 0) {
        ::kill(child_, SIGKILL);
        ::waitpid(child_, nullptr, 0);
    }
    ::close(toChild_);
    ::close(fromChild_);
}

std::optional<std::uint64_t> UserListener::bytesReceived() {
    std::uint64_t received = 0;
    // A child that never listened has gone, and a write to it would end the test.
    const bool told = port_ != 0 && ::write(toChild_, "r", 1) == 1 && receive(fromChild_, &received, sizeof received);
    if (!told)
        ::kill(child_, SIGKILL);
    ::waitpid(child_, nullptr, 0);
    child_ = -1;
    if (!told)
        return std::nullopt;
    return received;
}
