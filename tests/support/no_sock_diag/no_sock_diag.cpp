// With LD_PRELOAD, makes the kernel's socket diagnostics (NETLINK_SOCK_DIAG)
// answer as on a machine whose inet_diag and tcp_diag modules cannot be
// loaded: every request, for one socket or a dump, gets NLMSG_ERROR -ENOENT,
// the answer that also means "no such socket". Each reply the kernel really
// sends is read and replaced, so a program sees the refusal in the reply it
// waits for whichever way it reads.
#include <dlfcn.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace {

bool isSockDiag(int socket) {
    sockaddr_storage address{};
    socklen_t addressSize = sizeof address;
    int protocol = 0;
    socklen_t protocolSize = sizeof protocol;
    return getsockname(socket, reinterpret_cast<sockaddr*>(&address), &addressSize) == 0 &&
           address.ss_family == AF_NETLINK &&
           getsockopt(socket, SOL_SOCKET, SO_PROTOCOL, &protocol, &protocolSize) == 0 && protocol == NETLINK_SOCK_DIAG;
}

// Puts the refusal where the kernel's reply was read, addressed as that
// reply was; returns what the caller's read returns.
ssize_t refuse(int socket, void* buffer, std::size_t capacity, ssize_t received) {
    struct {
        nlmsghdr header;
        nlmsgerr error;
    } refusal{};
    if (received < ssize_t(sizeof refusal.header) || capacity < sizeof refusal || !isSockDiag(socket))
        return received;
    nlmsghdr reply;
    std::memcpy(&reply, buffer, sizeof reply);
    refusal.header = {sizeof refusal, NLMSG_ERROR, 0, reply.nlmsg_seq, reply.nlmsg_pid};
    refusal.error.error = -ENOENT;
    refusal.error.msg = {sizeof refusal.error.msg, SOCK_DIAG_BY_FAMILY, NLM_F_REQUEST, reply.nlmsg_seq, 0};
    std::memcpy(buffer, &refusal, sizeof refusal);
    return sizeof refusal;
}

template <typename Function>
Function* next(const char* name) {
    return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

ssize_t recv(int socket, void* buffer, std::size_t size, int flags) {
    static auto* const real = next<ssize_t(int, void*, std::size_t, int)>("recv");
    return refuse(socket, buffer, size, real(socket, buffer, size, flags));
}

ssize_t recvfrom(int socket, void* buffer, std::size_t size, int flags, sockaddr* __restrict from,
                 socklen_t* __restrict fromSize) {
    static auto* const real = next<ssize_t(int, void*, std::size_t, int, sockaddr*, socklen_t*)>("recvfrom");
    return refuse(socket, buffer, size, real(socket, buffer, size, flags, from, fromSize));
}

ssize_t recvmsg(int socket, msghdr* message, int flags) {
    static auto* const real = next<ssize_t(int, msghdr*, int)>("recvmsg");
    const ssize_t received = real(socket, message, flags);
    if (message->msg_iovlen == 0)
        return received;
    const iovec& first = message->msg_iov[0];
    return refuse(socket, first.iov_base, first.iov_len, received);
}
}
