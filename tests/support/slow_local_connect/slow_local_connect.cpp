// Preloaded into the app: every connect() to a local socket that fails takes
// 300 ms, as on a machine so busy that two launches started together both
// ask for a running copy before either of them listens.

#include <dlfcn.h>
#include <sys/socket.h>

#include <cerrno>
#include <ctime>

extern "C" int connect(int socket, const sockaddr* address, socklen_t length) {
    using Connect = int (*)(int, const sockaddr*, socklen_t);
    const auto realConnect = reinterpret_cast<Connect>(dlsym(RTLD_NEXT, "connect"));
    const int result = realConnect(socket, address, length);
    if (result != 0 && address != nullptr && address->sa_family == AF_UNIX) {
        const int error = errno;
        const timespec delay{0, 300'000'000};
        nanosleep(&delay, nullptr);
        errno = error;
    }
    return result;
}
