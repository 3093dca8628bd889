#pragma once

#include <QtGlobal>

#include <optional>

// Who is on the other end of a loopback TCP connection the app accepted. The
// kernel's socket table knows the owner of the peer's socket, which is how a
// local server tells the user's own programs from other users' programs.
class SocketPeer {
public:
    // The uid owning the socket at the far end of the accepted TCP socket
    // `descriptor`, or nothing when the kernel cannot tell (no such socket,
    // or one that its process has already closed).
    static std::optional<uint> uid(qintptr descriptor);

    // Stops sending on `descriptor` while still reading, so a client that is
    // still uploading sees the end of our reply instead of a reset.
    static void shutdownSending(qintptr descriptor);
};
