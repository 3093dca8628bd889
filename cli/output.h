#pragma once

#include <string>
#include <string_view>

// Terminal colour: decided once from whether standard output is a terminal,
// and that one decision also colours the prefixes written to standard error.
struct C {
    static bool isTTY();

    static constexpr std::string_view bold = "\x1b[1m";
    static constexpr std::string_view dim = "\x1b[2m";
    static constexpr std::string_view red = "\x1b[31m";
    static constexpr std::string_view green = "\x1b[32m";
    static constexpr std::string_view yellow = "\x1b[33m";
    static constexpr std::string_view cyan = "\x1b[36m";
    static constexpr std::string_view reset = "\x1b[0m";
};

// The text wrapped in the codes and a reset when colour is on, else unchanged.
template <typename... Codes>
std::string style(std::string_view text, Codes... codes) {
    if (!C::isTTY()) {
        return std::string(text);
    }
    std::string styled;
    ((styled += codes), ...);
    styled += text;
    styled += C::reset;
    return styled;
}

// The text and a newline on standard output. A write that fails ends the run
// as an error.
void out(std::string_view text);

// Writes what standard output still holds back, where most write errors
// first show (it is buffered unless a terminal); a failure ends the run as an
// error. The last step of every run that succeeds.
void flushOutput();

// A green check mark, then the text, on standard output.
void outDone(std::string_view text);

// The text and a newline on standard error, without prefix or colour.
void outError(std::string_view text);

// One error line on standard error, then exit status 1.
[[noreturn]] void die(std::string_view message);

// One warning line on standard error; the run goes on.
void warn(std::string_view message);
