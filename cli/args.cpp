/*
 * Turns the raw argument vector into a command word, positional arguments and a lowercased flag
 * map, then reads typed values out of that map. The constructor repairs each argument as UTF-8,
 * picks the command from the first one and hands the rest to parseAfterCommand. Flag lookups
 * lowercase the name to match the stored keys, and port and timeout parse their text strictly and
 * end the run through die when it is not usable.
 */
#include "args.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "output.h"
#include "unicode_text.h"

namespace {

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// "-p" counts as a short flag, being two code points; "-pp" does not and becomes a positional
// argument.
bool isShortFlag(std::string_view argument) {
    return startsWith(argument, "-") && unicode_text::codePointCount(argument) == 2;
}

// Decimal with an optional sign, nothing else; absent on anything else or
// on overflow.
std::optional<long long> parseInteger(std::string_view text) {
    // from_chars does not accept a leading "+", so one is stripped here; "+-5" is rejected rather
    // than read as negative.
    if (startsWith(text, "+")) {
        text.remove_prefix(1);
        if (startsWith(text, "-")) {
            return std::nullopt;
        }
    }
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The empty check catches both "" and a bare "+".
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

// The C library's reading of a number (hexadecimal, "inf" and "nan"
// included), but only when the whole text is the number.
std::optional<double> parseDouble(const std::string& text) {
    // strtod would skip leading whitespace, so that is refused here to keep the whole-text rule.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) {
        return std::nullopt;
    }
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

Args::Args(int argc, const char* const* argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.push_back(unicode_text::repairedUtf8(argv[i]));
    }
    if (arguments.empty()) {
        command = "help";
        return;
    }
    const std::string first = unicode_text::lowercased(arguments.front());
    // Any first argument that starts with "-" ends parsing: "--version" or "-v" gives version, and
    // anything else gives help.
    if (startsWith(first, "-")) {
        command = first == "--version" || first == "-v" ? "version" : "help";
        return;
    }
    command = first;
    parseAfterCommand(arguments);
}

void Args::parseAfterCommand(const std::vector<std::string>& arguments) {
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const bool hasNext = i + 1 < arguments.size();
        if (startsWith(argument, "--")) {
            // A long flag takes the next argument as its value unless that argument starts with
            // "--", so "--port -1" stores "-1". Otherwise it stores "true". A repeated flag keeps
            // its last value.
            const bool takesNext = hasNext && !startsWith(arguments[i + 1], "--");
            flags[unicode_text::lowercased(argument.substr(2))] = takesNext ? arguments[++i] : "true";
        } else if (isShortFlag(argument)) {
            // A short flag refuses any next argument that starts with "-", so "-t -1" stores
            // "true" and leaves "-1" to be read on its own.
            const bool takesNext = hasNext && !startsWith(arguments[i + 1], "-");
            flags[unicode_text::lowercased(argument.substr(1))] = takesNext ? arguments[++i] : "true";
        } else {
            positional.push_back(argument);
        }
    }
}

std::optional<std::string> Args::flag(std::string_view name) const {
    const auto found = flags.find(unicode_text::lowercased(name));
    if (found == flags.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::optional<std::string> Args::message() const {
    if (positional.empty()) {
        return std::nullopt;
    }
    return positional.front();
}

bool Args::jsonOutput() const {
    // Only the exact value "true" counts, so "--json yes" stores "yes" and gives false.
    return flag("json") == "true";
}

std::optional<std::string> Args::longOrShortFlag(std::string_view longName, std::string_view shortName) const {
    // When both spellings are given, the long one wins.
    if (auto value = flag(longName)) {
        return value;
    }
    return flag(shortName);
}

int Args::port() const {
    const auto value = longOrShortFlag("port", "p");
    if (!value) {
        return defaultLocalApiPort;
    }
    const auto number = parseInteger(*value);
    // Ports outside 1 to 65535 end the run; text that is not a plain integer does too.
    if (!number || *number < 1 || *number > 65535) {
        die("invalid port: " + *value);
    }
    return static_cast<int>(*number);
}

double Args::timeout() const {
    const auto value = longOrShortFlag("timeout", "t");
    if (!value) {
        return kDefaultTimeoutSeconds;
    }
    const auto seconds = parseDouble(*value);
    // !(x > 0) rejects zero, negative values and NaN; "inf" passes.
    if (!seconds || !(*seconds > 0)) {
        die("invalid timeout: " + *value);
    }
    return *seconds;
}
