/*
 * Passes SocketOwner's peer lookup and a write-side shutdown through to Qt's descriptor type.
 */
#include "platform/socket_peer.h"

#include "platform/socket_owner.h"

#include <sys/socket.h>

std::optional<uint> SocketPeer::uid(qintptr descriptor) {
    return SocketOwner::ofPeer(int(descriptor));
}

void SocketPeer::shutdownSending(qintptr descriptor) {
    shutdown(int(descriptor), SHUT_WR);
}
