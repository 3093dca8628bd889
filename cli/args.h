#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/local_api_port.h"

inline constexpr double kDefaultTimeoutSeconds = 300.0;

// The command line of one run: the command word, the positional arguments
// and the flags. Flag keys are lowercased; values keep their case.
class Args {
public:
    Args(int argc, const char* const* argv);

    std::string command;
    std::vector<std::string> positional;
    std::map<std::string, std::string> flags;

    std::optional<std::string> flag(std::string_view name) const;
    std::optional<std::string> message() const;
    bool jsonOutput() const;

    // Both end the run with an error on a value that is not usable.
    int port() const;
    double timeout() const;

private:
    void parseAfterCommand(const std::vector<std::string>& arguments);
    std::optional<std::string> longOrShortFlag(std::string_view longName, std::string_view shortName) const;
};
