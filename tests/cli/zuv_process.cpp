/*
 * Starts the zuv binary as a child with posix_spawn, with standard input on /dev/null, standard
 * output routed by the ZuvOutput mode and standard error on a pipe or raw pseudo-terminal. It then
 * reads both streams until they close, reaps the child and records its exit status. The order
 * matters: descriptors are opened before the spawn, and the parent closes its write ends right
 * after, so reading can reach end-of-file. Every descriptor is opened close-on-exec, so the child
 * holds only the ones the file actions duplicate onto 0, 1 and 2.
 */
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

// Once this passes, drain kills the child but keeps reading, so output written before the kill is
// still collected.
constexpr auto kHangLimit = std::chrono::seconds(30);

// ZUV_BUILD_DIR, when set, replaces the built-in folder. For example, ZUV_BUILD_DIR=/tmp/b gives
// /tmp/b/zuv.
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
    // Raw mode is set on the terminal side, the one the child writes to. Close-on-exec on both
    // ends means the child gets the terminal only through the dup2 in the spawn's file actions.
    termios mode{};
    ::tcgetattr(terminal, &mode);
    ::cfmakeraw(&mode);
    ::tcsetattr(terminal, TCSANOW, &mode);
    ::fcntl(controller, F_SETFD, FD_CLOEXEC);
    ::fcntl(terminal, F_SETFD, FD_CLOEXEC);
}

// Reads both descriptors (-1 for none) to their end. A terminal controller
// reports EIO instead of end-of-file once the child has closed its side.
void drain(int outFd, int errFd, ZuvRun& run, pid_t child) {
    const auto deadline = std::chrono::steady_clock::now() + kHangLimit;
    // poll ignores a negative descriptor and leaves its revents at 0, so a -1 slot is simply
    // skipped.
    pollfd watched[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    std::string* sinks[2] = {&run.out, &run.err};
    int open = (outFd >= 0) + (errFd >= 0);
    bool killed = false;
    while (open > 0) {
        if (!killed && std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            killed = true;
        }
        // The 100 ms timeout lets the deadline be checked while the child is silent. EINTR
        // retries; any other poll failure stops reading and keeps what was collected.
        if (::poll(watched, 2, 100) < 0 && errno != EINTR) {
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // revents also reports POLLHUP and POLLERR, and those lead to a read that ends the
            // stream.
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

// The descriptors standard output is written to and read back from (-1 for
// none), as the mode asks.
void openStandardOutput(ZuvOutput output, int& readEnd, int& writeEnd) {
    // The full and closed modes leave both ends at -1: there is nothing to read back, and
    // addStandardOutput does not use writeEnd for them.
    readEnd = writeEnd = -1;
    if (output == ZuvOutput::terminal) {
        openRawTerminal(readEnd, writeEnd);
    } else if (output != ZuvOutput::full && output != ZuvOutput::closed) {
        openPipe(readEnd, writeEnd);
    }
    // The reader goes before the spawn, so the child's very first write meets a pipe with no
    // reader; the write end stays open for the dup2.
    if (output == ZuvOutput::readerGone || output == ZuvOutput::readerGoneIgnoringSigpipe) {
        ::close(readEnd);
        readEnd = -1;
    }
}

// The pipe, terminal, errorOnTerminal and both readerGone modes all dup2 writeEnd onto descriptor
// 1.
void addStandardOutput(posix_spawn_file_actions_t& actions, ZuvOutput output, int writeEnd) {
    if (output == ZuvOutput::full) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/full", O_WRONLY, 0);
    } else if (output == ZuvOutput::closed) {
        posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_adddup2(&actions, writeEnd, STDOUT_FILENO);
    }
}

// Every run starts with SIGPIPE at its default, as under a shell, whatever
// this test program does with it.
void defaultSigpipe(posix_spawnattr_t& attributes) {
    sigset_t defaulted;
    sigemptyset(&defaulted);
    sigaddset(&defaulted, SIGPIPE);
    // The default set is applied only when the POSIX_SPAWN_SETSIGDEF flag below is set too.
    posix_spawnattr_setsigdefault(&attributes, &defaulted);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
}

// The program and its arguments; with SIGPIPE to be ignored, behind a shell
// that ignores it and then becomes the program, which keeps it ignored.
std::vector<std::string> commandLine(const std::vector<std::string>& arguments, ZuvOutput output) {
    std::vector<std::string> command{zuvPath()};
    if (output == ZuvOutput::readerGoneIgnoringSigpipe) {
        // sh -c takes the word after the script as $0, so the zuv path becomes $0 and the
        // arguments $@. An ignored signal stays ignored across exec, which is how zuv inherits it.
        command.insert(command.begin(), {"/bin/sh", "-c", "trap '' PIPE; exec \"$0\" \"$@\""});
    }
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
}

}  // namespace

ZuvRun runZuv(const std::vector<std::string>& arguments, ZuvOutput output) {
    int outRead, outWrite, errRead, errWrite;
    openStandardOutput(output, outRead, outWrite);
    // In errorOnTerminal only standard error is a terminal; openStandardOutput gives standard
    // output a pipe.
    if (output == ZuvOutput::errorOnTerminal) {
        openRawTerminal(errRead, errWrite);
    } else {
        openPipe(errRead, errWrite);
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // /dev/null keeps the child from ever waiting on the test's own input.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    addStandardOutput(actions, output, outWrite);
    posix_spawn_file_actions_adddup2(&actions, errWrite, STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    defaultSigpipe(attributes);

    const std::vector<std::string> command = commandLine(arguments, output);
    // argv points into command's strings, so command must outlive posix_spawn.
    std::vector<char*> argv;
    for (const auto& word : command) {
        argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);

    pid_t child = -1;
    // No PATH search is done, so argv.front() must be the full path. posix_spawn returns an error
    // number rather than setting errno.
    const int spawned = posix_spawn(&child, argv.front(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The parent drops its write copies even after a failed spawn; while it held them, reads could
    // never see end-of-file.
    if (outWrite >= 0) {
        ::close(outWrite);
    }
    ::close(errWrite);
    ZuvRun run;
    if (spawned == 0) {
        // The child is reaped only after draining, so a child blocked on a full pipe cannot
        // deadlock the wait.
        drain(outRead, errRead, run, child);
        int status = 0;
        ::waitpid(child, &status, 0);
        // A signal death follows the shell convention of 128 plus the signal: 141 for SIGPIPE on
        // Linux, 137 for the hang kill.
        run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    // Read ends are closed before any throw, so a failed spawn leaks no descriptor.
    if (outRead >= 0) {
        ::close(outRead);
    }
    ::close(errRead);
    if (spawned != 0) {
        throw std::runtime_error("cannot start " + command.front());
    }
    return run;
}

// For example, {"serve"} with 8080 becomes {"serve", "--port", "8080"}.
std::vector<std::string> withPort(std::vector<std::string> arguments, int port) {
    arguments.push_back("--port");
    arguments.push_back(std::to_string(port));
    return arguments;
}
