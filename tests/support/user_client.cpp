#include "support/user_client.h"

#include "support/wait_until.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace {

constexpr int replyLimitMs = 5000;

[[noreturn]] void exchange(uid_t uid, quint16 port, const QByteArray& request, int output) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The kernel records the socket's owner when the socket is made.
    if (::setgid(uid) != 0 || ::setuid(uid) != 0)
        ::_exit(1);
    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    if (::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        ::_exit(1);
    ::send(client, request.constData(), size_t(request.size()), 0);
    char buffer[4096];
    ssize_t size;
    while ((size = ::recv(client, buffer, sizeof buffer, 0)) > 0)
        ::write(output, buffer, size_t(size));
    ::_exit(0);
}

}  // namespace

QByteArray exchangeAsUser(uid_t uid, quint16 port, const QByteArray& request) {
    int output[2];
    if (::pipe2(output, O_CLOEXEC) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(output[0]);
        exchange(uid, port, request, output[1]);
    }
    ::close(output[1]);
    ::fcntl(output[0], F_SETFL, O_NONBLOCK);
    QByteArray reply;
    const bool finished = waitUntil(
        [&] {
            char buffer[4096];
            const ssize_t size = ::read(output[0], buffer, sizeof buffer);
            if (size > 0)
                reply.append(buffer, size);
            return size == 0;
        },
        replyLimitMs);
    ::close(output[0]);
    if (!finished)
        ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_TRUE(finished) << "the server held the connection open";
    return reply;
}
