#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

struct inet_diag_msg;

// Which user's process holds a socket of a loopback TCP connection, as the
// kernel's socket table tells it: how the app's server tells the user's own
// clients from other users', and how `zuv` makes sure that the program holding
// the API port is the user's own before it sends a byte. Plain C++ with no Qt,
// as `zuv` is built with it and must start in about a millisecond.
class SocketOwner {
public:
    // One end of a TCP connection as the kernel's tables print it: the IPv4
    // address in network byte order (as stored in `sin_addr.s_addr`) and the
    // port in host byte order.
    struct Endpoint {
        std::uint32_t address = 0;
        std::uint16_t port = 0;
        bool operator==(const Endpoint&) const = default;
    };

    // The owner of the socket at the far end of the connected TCP socket
    // `descriptor`, or nothing when the kernel cannot tell or no process holds
    // that socket (its process closed it, or has not accepted it yet).
    static std::optional<uid_t> ofPeer(int descriptor);

    // The owner of the program that reads what is sent on `descriptor`, a
    // connection made to 127.0.0.1: the far end's owner once the server has
    // accepted it, and before that the owner of the listener in whose queue it
    // waits, so the answer does not depend on when the server accepts. Nothing
    // when the kernel cannot tell.
    static std::optional<uid_t> ofServer(int descriptor);

    // The owner of the listening socket that takes connections to
    // 127.0.0.1:`port`, or nothing when there is none or the kernel cannot tell.
    static std::optional<uid_t> ofListener(std::uint16_t port);

    // The same questions answered from the text of /proc/net/tcp,
    // /proc/net/tcp6 or both one after the other. IPv6 rows count when their
    // address is IPv4-mapped, or a listener's unspecified address.
    static std::optional<uid_t> ofConnectionInTable(std::string_view table, Endpoint local, Endpoint remote);
    static std::optional<uid_t> ofListenerInTable(std::string_view table, std::uint16_t port);

    // Where a reply of the kernel's socket diagnostics (sock_diag) stands
    // after one buffer of its netlink messages, each socket it describes
    // handed to `visit`: more to read, or answered (a request for one socket
    // got it described, a dump ended without an error), or not answered. A
    // kernel with no handler for TCP sockets (modules that cannot be loaded)
    // answers every request "no such socket", so whatever sock_diag has not
    // described is looked up in the socket tables.
    enum class DiagReply { partial, answered, unanswered };
    static DiagReply readDiagMessages(std::string_view messages, bool dump,
                                      const std::function<void(const inet_diag_msg&)>& visit);
};
