#include "zuv_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <stdexcept>

extern char** environ;

namespace {

constexpr auto kHangLimit = std::chrono::seconds(30);

std::string zuvPath() {
    const char* buildDir = std::getenv("ZUV_BUILD_DIR");
    return std::string(buildDir ? buildDir : ZUV_DEFAULT_BUILD_DIR) + "/zuv";
}

// A pseudo-terminal in raw mode, so the bytes read back are exactly the bytes
// written (no newline translation).
void openRawTerminal(int& controller, int& terminal) {
    if (::openpty(&controller, &terminal, nullptr, nullptr, nullptr) != 0) {
        throw std::runtime_error("openpty failed");
    }
    termios mode{};
    ::tcgetattr(terminal, &mode);
    ::cfmakeraw(&mode);
    ::tcsetattr(terminal, TCSANOW, &mode);
    ::fcntl(controller, F_SETFD, FD_CLOEXEC);
    ::fcntl(terminal, F_SETFD, FD_CLOEXEC);
}

// Reads both descriptors to their end. A terminal controller reports EIO
// instead of end-of-file once the child has closed its side.
void drain(int outFd, int errFd, ZuvRun& run, pid_t child) {
    const auto deadline = std::chrono::steady_clock::now() + kHangLimit;
    pollfd watched[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    std::string* sinks[2] = {&run.out, &run.err};
    int open = 2;
    bool killed = false;
    while (open > 0) {
        if (!killed && std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            killed = true;
        }
        if (::poll(watched, 2, 100) < 0 && errno != EINTR) {
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (watched[i].fd < 0 || watched[i].revents == 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t n = ::read(watched[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                watched[i].fd = -1;
                --open;
            }
        }
    }
}

void openPipe(int& readEnd, int& writeEnd) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    readEnd = ends[0], writeEnd = ends[1];
}

}  // namespace

ZuvRun runZuv(const std::vector<std::string>& arguments, ZuvOutput output) {
    int outRead, outWrite, errRead, errWrite;
    if (output == ZuvOutput::terminal) {
        openRawTerminal(outRead, outWrite);
    } else {
        openPipe(outRead, outWrite);
    }
    if (output == ZuvOutput::errorOnTerminal) {
        openRawTerminal(errRead, errWrite);
    } else {
        openPipe(errRead, errWrite);
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outWrite, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errWrite, STDERR_FILENO);

    const std::string path = zuvPath();
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const auto& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    pid_t child = -1;
    const int spawned = posix_spawn(&child, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(outWrite);
    ::close(errWrite);
    ZuvRun run;
    if (spawned == 0) {
        drain(outRead, errRead, run, child);
        int status = 0;
        ::waitpid(child, &status, 0);
        run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    ::close(outRead);
    ::close(errRead);
    if (spawned != 0) {
        throw std::runtime_error("cannot start " + path);
    }
    return run;
}

std::vector<std::string> withPort(std::vector<std::string> arguments, int port) {
    arguments.push_back("--port");
    arguments.push_back(std::to_string(port));
    return arguments;
}
