// Whole-process time of `zuv health` beside `curl -s` of the same URL, both
// against a tiny loopback server that answers like the app's /health. Runs
// the two alternately so load changes on the machine hit both alike.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

// Passed to posix_spawnp so each child inherits this process's environment.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The body sent back on every request; its port field is fixed text, not the port the server
// listens on.
const std::string kHealthBody = R"({"status":"ok","port":47037,"games":["tic_tac_toe","snake","hangman"]})";

// A loopback HTTP server on a port the kernel picks. It answers one connection at a time on its
// own thread with the same reply.
class HealthServer {
public:
    HealthServer() {
        // The zeroed address leaves the port at 0, so bind takes any free port, and getsockname
        // below reads it back.
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 64) != 0) {
            std::perror("health server");
            std::exit(1);
        }
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        // The reply is built once, with a Content-Length taken from the body and Connection:
        // close, so each client reads to the end and the socket can be closed right after sending.
        reply_ = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                 std::to_string(kHealthBody.size()) +
                 "\r\nConnection: close\r\nAccess-Control-Allow-Origin: *\r\n\r\n" + kHealthBody;
        // The thread starts last, so listener_ and reply_ are set before serve reads them.
        thread_ = std::thread([this] { serve(); });
    }

    ~HealthServer() {
        // serve sees the flag within one 50 ms poll, so the join waits at most about that long.
        // The listener is closed only after the thread has stopped using it.
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }

    int port() const { return port_; }

private:
    void serve() {
        while (!stop_) {
            pollfd watched{listener_, POLLIN, 0};
            // The poll's 50 ms timeout keeps the loop from blocking in accept, so it checks stop_
            // regularly.
            if (::poll(&watched, 1, 50) <= 0) {
                continue;
            }
            const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection >= 0) {
                answer(connection);
                ::close(connection);
            }
        }
    }

    // Reads until the blank line that ends the headers and ignores any body. It gives up without
    // replying after 2 s of silence or when the peer closes. MSG_NOSIGNAL keeps a peer that has
    // already gone from raising SIGPIPE.
    void answer(int connection) const {
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            pollfd watched{connection, POLLIN, 0};
            if (::poll(&watched, 1, 2000) <= 0) {
                return;
            }
            const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
            if (n <= 0) {
                return;
            }
            request.append(buffer, static_cast<std::size_t>(n));
        }
        ::send(connection, reply_.data(), reply_.size(), MSG_NOSIGNAL);
    }

    int listener_ = -1;
    int port_ = 0;
    std::string reply_;
    std::atomic<bool> stop_ = false;
    std::thread thread_;
};

// Microseconds from spawn to reaped exit; exits the benchmark when the
// program fails, since a failing run would measure the wrong thing.
double timeRun(const std::vector<std::string>& command) {
    // The pointers point into `command`'s strings, so they stay valid for as long as `command` is
    // alive during the spawn.
    std::vector<char*> argv;
    for (const auto& argument : command) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's stdout goes to /dev/null, so writing to the terminal is not timed; stderr is
    // left as is.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // The clock starts before the spawn, so process creation is part of each figure.
    const auto start = Clock::now();
    pid_t child = -1;
    if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", argv[0]);
        std::exit(1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    const auto elapsed = Clock::now() - start;
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", argv[0]);
        std::exit(1);
    }
    return std::chrono::duration<double, std::micro>(elapsed).count();
}

// Takes the values by copy and sorts them. An even count averages the two middle values, so {1, 2,
// 3, 4} gives 2.5.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <path to zuv> [runs]\n", argv[0]);
        return 2;
    }
    // Defaults to 300 runs and is never below 1; text that atoi reads as 0 or less gives 1.
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 300;
    HealthServer server;
    const std::string port = std::to_string(server.port());
    const std::vector<std::string> zuv = {argv[1], "health", "--port", port};
    const std::vector<std::string> curl = {"curl", "-s", "http://127.0.0.1:" + port + "/health"};
    // What starting any process costs here, so the figures can be read apart
    // from the machine's own spawn cost.
    const std::vector<std::string> floor = {"true"};

    // Warm the page cache and the dynamic loader's caches for both.
    for (int i = 0; i < 5; ++i) {
        timeRun(zuv);
        timeRun(curl);
    }
    std::vector<double> zuvTimes;
    std::vector<double> curlTimes;
    std::vector<double> floorTimes;
    // Each round runs zuv, curl and true one after another, so a change in load lands on all
    // three.
    for (int i = 0; i < runs; ++i) {
        zuvTimes.push_back(timeRun(zuv));
        curlTimes.push_back(timeRun(curl));
        floorTimes.push_back(timeRun(floor));
    }
    const double zuvMedian = median(zuvTimes);
    const double curlMedian = median(curlTimes);
    std::printf("%-28s %12s\n", "whole process, median", "microseconds");
    std::printf("%-28s %12.0f\n", "zuv health", zuvMedian);
    std::printf("%-28s %12.0f\n", "curl -s .../health", curlMedian);
    std::printf("%-28s %12.0f\n", "true (spawn floor)", median(floorTimes));
    // A ratio above 1 means the zuv process took longer than curl.
    std::printf("zuv / curl ratio: %.2f  (%d runs each)\n", zuvMedian / curlMedian, runs);
    return 0;
}
