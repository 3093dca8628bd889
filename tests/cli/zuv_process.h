#pragma once

#include <string>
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

// The same arguments with "--port <port>" appended.
std::vector<std::string> withPort(std::vector<std::string> arguments, int port);
