#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

// Who is on the other end of a loopback TCP connection. The kernel's socket
// table knows the owner of the peer's socket, which is how a local server
// tells the user's own programs from other users' programs.
class SocketPeer {
public:
    // One end of a TCP connection as the kernel's tables print it: the IPv4
    // address in network byte order (as stored in `sin_addr.s_addr`) and the
    // port in host byte order.
    struct Endpoint {
        quint32 address = 0;
        quint16 port = 0;
        bool operator==(const Endpoint&) const = default;
    };

    // The uid owning the socket at the far end of the accepted TCP socket
    // `descriptor`, or nothing when the kernel cannot tell (no such socket,
    // or one that its process has already closed).
    static std::optional<uint> uid(qintptr descriptor);

    // The owner of the socket bound to `local` and connected to `remote`, read
    // from the text of /proc/net/tcp or /proc/net/tcp6 (IPv4-mapped rows).
    static std::optional<uint> uidFromSocketTable(const QByteArray& table, Endpoint local, Endpoint remote);

    // Stops sending on `descriptor` while still reading, so a client that is
    // still uploading sees the end of our reply instead of a reset.
    static void shutdownSending(qintptr descriptor);
};
