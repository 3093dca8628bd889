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

// Which of the run's output streams is a pseudo-terminal, so the program
// sees a terminal there; the others are pipes.
enum class ZuvOutput { pipe, terminal, errorOnTerminal };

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
