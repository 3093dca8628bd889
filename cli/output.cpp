#include "output.h"

#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The whole line in one write, so lines of concurrent runs sharing a
// terminal or log never interleave mid-line.
void writeLineToStandardError(std::string_view prefix, std::string_view message) {
    std::string line;
    line.reserve(prefix.size() + message.size() + 1);
    line += prefix;
    line += message;
    line += '\n';
    std::size_t written = 0;
    while (written < line.size()) {
        const ssize_t n = ::write(STDERR_FILENO, line.data() + written, line.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        written += static_cast<std::size_t>(n);
    }
}

std::string prefix(std::string_view code, std::string_view word) {
    if (!C::isTTY()) {
        return std::string(word) + " ";
    }
    return std::string(code) + std::string(C::bold) + std::string(word) + std::string(C::reset) + " ";
}

// Text that never reached its reader (a full disk, a closed descriptor, a
// reader ignoring SIGPIPE that went away) must not pass for success: a
// script would take the missing answer for an empty one.
[[noreturn]] void dieOnOutputError() {
    die("could not write the output: " + std::string(std::strerror(errno)));
}

}  // namespace

bool C::isTTY() {
    static const bool terminal = ::isatty(STDOUT_FILENO) == 1;
    return terminal;
}

void out(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    if (std::ferror(stdout)) {
        dieOnOutputError();
    }
}

void flushOutput() {
    if (std::fflush(stdout) != 0) {
        dieOnOutputError();
    }
}

void outDone(std::string_view text) {
    out(style("✓", C::green) + std::string(text));
}

void outError(std::string_view text) {
    writeLineToStandardError("", text);
}

void die(std::string_view message) {
    writeLineToStandardError(prefix(C::red, "error:"), message);
    std::exit(1);
}

void warn(std::string_view message) {
    writeLineToStandardError(prefix(C::yellow, "warning:"), message);
}
