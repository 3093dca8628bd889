// Many clients at once against the loopback API server: each client sends one
// POST /overlay per connection, as fast as the server answers, for a while.
// Counts what the clients got; the server keeps its connection limit by
// answering 503 {"error":"busy"}, so a reset or a cut reply is a fault.
// Usage: api_flood PORT [clients] [seconds]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const std::string body = R"({"message":"Build finished in 42 s","name":"CI"})";
const std::string request =
    "POST /overlay HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;

enum Outcome { served, busy, reset, cut, other, outcomeCount };
const char* const outcomeNames[outcomeCount] = {"200", "503 busy", "reset", "cut or empty", "other"};

// A reply is whole when it holds as many body bytes as its Content-Length says.
bool isWhole(const std::string& reply) {
    const std::size_t headEnd = reply.find("\r\n\r\n");
    const std::size_t length = reply.find("Content-Length: ");
    if (headEnd == std::string::npos || length == std::string::npos || length > headEnd)
        return false;
    return reply.size() - headEnd - 4 == std::stoul(reply.substr(length + 16));
}

Outcome exchange(const sockaddr_in& address) {
    const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const timeval patience{10, 0};
    ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    std::string reply;
    ssize_t size = ::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    if (size == 0)
        size = ::send(client, request.data(), request.size(), MSG_NOSIGNAL);
    char buffer[4096];
    while (size > 0) {
        size = ::recv(client, buffer, sizeof buffer, 0);
        if (size > 0)
            reply.append(buffer, std::size_t(size));
    }
    const int error = size < 0 ? errno : 0;
    ::close(client);
    if (error == ECONNRESET || error == EPIPE)
        return reset;
    if (error != 0 || !isWhole(reply))
        return cut;
    if (reply.starts_with("HTTP/1.1 200 "))
        return served;
    if (reply.starts_with("HTTP/1.1 503 ") && reply.ends_with(R"({"error":"busy"})"))
        return busy;
    return other;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: api_flood PORT [clients] [seconds]\n");
        return 2;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(std::atoi(argv[1])));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int clients = argc > 2 ? std::atoi(argv[2]) : 200;
    const auto duration = std::chrono::seconds(argc > 3 ? std::atoi(argv[3]) : 5);

    std::atomic<long> counts[outcomeCount] = {};
    const auto end = Clock::now() + duration;
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i) {
        threads.emplace_back([&] {
            while (Clock::now() < end)
                ++counts[exchange(address)];
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    long total = 0;
    for (const auto& count : counts)
        total += count;
    std::printf("%d clients, %lld s: %.0f replies/s\n", clients, static_cast<long long>(duration.count()),
                double(total) / double(duration.count()));
    for (int outcome = 0; outcome < outcomeCount; ++outcome)
        std::printf("  %-13s %ld\n", outcomeNames[outcome], counts[outcome].load());
    return counts[reset] + counts[cut] + counts[other] == 0 ? 0 : 1;
}
