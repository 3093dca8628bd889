// Preloaded into the app: the process takes 2 s to end after main() returns,
// as when a quitting app's last files or X connection take long to close.
// It says so on standard error when that begins.

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

void endSlowly() {
    std::fputs("slow_exit: the process is ending\n", stderr);
    std::fflush(stderr);
    const timespec delay{2, 0};
    nanosleep(&delay, nullptr);
}

// Registered before the app's own handlers, so it runs after them.
__attribute__((constructor)) void registerSlowEnd() {
    std::atexit(endSlowly);
}

}  // namespace
