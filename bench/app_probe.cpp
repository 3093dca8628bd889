// Whole-process timings of the running app for the bench/app_*.sh scripts:
//   launch <runs> <port> <log file> <app>
//       time from spawning the app until GET /health answers 200, then ends it
//       with SIGTERM; the first launch (fresh home) is reported apart.
//   compare <runs> <label A> <label B> -- <command A...> -- <command B...>
//       whole-process time of two commands run alternately, so load changes
//       on the machine hit both alike.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "app_probe: %s\n", message.c_str());
    std::exit(1);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double microseconds(Clock::duration elapsed) {
    return std::chrono::duration<double, std::micro>(elapsed).count();
}

pid_t spawn(const std::vector<std::string>& command, const char* output) {
    std::vector<char*> argv;
    for (const auto& argument : command)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output, O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t child = -1;
    const int error = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        fail("cannot start " + command.front() + ": " + std::strerror(error));
    return child;
}

// One GET /health on a fresh connection; true only for a 200 reply.
bool healthAnswers(int port) {
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = false;
    if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        const std::string request = "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
        ::send(socket, request.data(), request.size(), MSG_NOSIGNAL);
        pollfd watched{socket, POLLIN, 0};
        char reply[64] = {};
        if (::poll(&watched, 1, 2000) > 0 && ::recv(socket, reply, sizeof reply - 1, 0) > 12)
            ok = std::strncmp(reply, "HTTP/1.1 200", 12) == 0;
    }
    ::close(socket);
    return ok;
}

bool exited(pid_t child) {
    int status = 0;
    return ::waitpid(child, &status, WNOHANG) == child;
}

void endApp(pid_t child) {
    ::kill(child, SIGTERM);
    for (int i = 0; i < 500; ++i) {
        if (exited(child))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

// Microseconds until the API answers; polls every millisecond, so the figure
// is at most that much late.
double timeLaunch(const std::string& app, int port, const char* log) {
    const auto start = Clock::now();
    const pid_t child = spawn({app}, log);
    while (!healthAnswers(port)) {
        if (exited(child))
            fail("the app exited before its API answered; see " + std::string(log));
        if (Clock::now() - start > std::chrono::seconds(30)) {
            endApp(child);
            fail("the API did not answer within 30 s; see " + std::string(log));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const double elapsed = microseconds(Clock::now() - start);
    endApp(child);
    return elapsed;
}

int launch(int runs, int port, const char* log, const std::string& app) {
    const double first = timeLaunch(app, port, log);
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        // Right after an instance ends, the X server and the kernel are still
        // tearing it down, which slows the next start by a third; nobody
        // relaunches that fast.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        times.push_back(timeLaunch(app, port, log));
    }
    std::printf("%-40s %10s\n", "launch until GET /health answers", "ms");
    std::printf("%-40s %10.1f\n", "first launch (fresh home, seeding)", first / 1000);
    std::printf("%-40s %10.1f\n", "later launches, median", median(times) / 1000);
    std::printf("%-40s %10.1f\n", "later launches, fastest", *std::min_element(times.begin(), times.end()) / 1000);
    std::printf("%-40s %10.1f\n", "later launches, slowest", *std::max_element(times.begin(), times.end()) / 1000);
    std::printf("(%d later launches)\n", runs);
    return 0;
}

// Microseconds from spawn to reaped exit; a failing run would measure the
// wrong thing, so it ends the benchmark.
double timeRun(const std::vector<std::string>& command) {
    const auto start = Clock::now();
    const pid_t child = spawn(command, "/dev/null");
    int status = 0;
    ::waitpid(child, &status, 0);
    const double elapsed = microseconds(Clock::now() - start);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fail(command.front() + " failed");
    return elapsed;
}

int compare(int runs, const std::string& labelA, const std::string& labelB, const std::vector<std::string>& a,
            const std::vector<std::string>& b) {
    for (int i = 0; i < 5; ++i) {
        timeRun(a);
        timeRun(b);
    }
    std::vector<double> timesA;
    std::vector<double> timesB;
    std::vector<double> floor;
    for (int i = 0; i < runs; ++i) {
        timesA.push_back(timeRun(a));
        timesB.push_back(timeRun(b));
        floor.push_back(timeRun({"true"}));
    }
    const double medianA = median(timesA);
    const double medianB = median(timesB);
    std::printf("%-40s %10s\n", "whole round trip, median", "us");
    std::printf("%-40s %10.0f\n", labelA.c_str(), medianA);
    std::printf("%-40s %10.0f\n", labelB.c_str(), medianB);
    std::printf("%-40s %10.0f\n", "true (spawn floor)", median(floor));
    std::printf("ratio %s / %s: %.2f  (%d runs each)\n", labelA.c_str(), labelB.c_str(), medianA / medianB, runs);
    return 0;
}

int usage() {
    std::fprintf(stderr,
                 "usage: app_probe launch <runs> <port> <log file> <app>\n"
                 "       app_probe compare <runs> <label A> <label B> -- <command A...> -- <command B...>\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 5 && args[0] == "launch")
        return launch(std::max(1, std::atoi(args[1].c_str())), std::atoi(args[2].c_str()), args[3].c_str(), args[4]);
    if (args.size() < 7 || args[0] != "compare" || args[4] != "--")
        return usage();
    const auto split = std::find(args.begin() + 5, args.end(), "--");
    const std::vector<std::string> a(args.begin() + 5, split);
    if (split == args.end() || a.empty() || split + 1 == args.end())
        return usage();
    const std::vector<std::string> b(split + 1, args.end());
    return compare(std::max(1, std::atoi(args[1].c_str())), args[2], args[3], a, b);
}
