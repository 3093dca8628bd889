#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

// What one run of the real `zuv` binary wrote and how it ended.
struct ZuvRun {
    std::string out;
    std::string err;
    int exitStatus = -1;
};

// Where the run's output goes. Streams not named are pipes read back; a
// pseudo-terminal makes the program see a terminal there. The last four give
// it a standard output that cannot take its text (nothing of it is read back).
enum class ZuvOutput {
    pipe,
    terminal,
    errorOnTerminal,
    // /dev/full: every write fails with ENOSPC, even for root.
    full,
    // No descriptor 1 at all: writes fail with EBADF.
    closed,
    // A pipe whose reader left before the run started: the first write
    // raises SIGPIPE, which ends the run as it would under a shell.
    readerGone,
    // The same, started with SIGPIPE ignored, as some parents leave it:
    // writes fail with EPIPE instead.
    readerGoneIgnoringSigpipe,
};

// Runs the companion built beside the tests with the given arguments, waits
// for it and collects its output. A run that hangs is killed after a bound
// far above any wait a test sets up.
ZuvRun runZuv(const std::vector<std::string>& arguments, ZuvOutput output = ZuvOutput::pipe);

// Runs jobs on a few threads at once and returns their results in order.
// Starting a process is most of a run's time, so tables of independent runs
// finish several times sooner this way.
template <typename Result, typename Job>
std::vector<Result> runConcurrently(std::size_t count, Job job);

// The same arguments with "--port <port>" appended.
std::vector<std::string> withPort(std::vector<std::string> arguments, int port);

template <typename Result, typename Job>
std::vector<Result> runConcurrently(std::size_t count, Job job) {
    constexpr std::size_t kWorkers = 4;
    std::vector<Result> results(count);
    std::atomic<std::size_t> next = 0;
    std::vector<std::thread> workers;
    for (std::size_t w = 0; w < kWorkers; ++w) {
        workers.emplace_back([&] {
            for (std::size_t i = next++; i < count; i = next++) {
                results[i] = job(i);
            }
        });
    }
    for (auto& worker : workers) {
        worker.join();
    }
    return results;
}
