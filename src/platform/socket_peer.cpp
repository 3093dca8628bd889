#include "platform/socket_peer.h"

#include <QFile>
#include <QList>
#include <QLoggingCategory>

#include <arpa/inet.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstring>

namespace {

Q_LOGGING_CATEGORY(lcSocketPeer, "com.zuv-notch-ui.SocketPeer", QtWarningMsg)

struct Connection {
    SocketPeer::Endpoint local;
    SocketPeer::Endpoint remote;
};

std::optional<SocketPeer::Endpoint> ipv4Endpoint(const sockaddr_storage& address) {
    if (address.ss_family != AF_INET)
        return std::nullopt;
    const auto& in = reinterpret_cast<const sockaddr_in&>(address);
    return SocketPeer::Endpoint{in.sin_addr.s_addr, ntohs(in.sin_port)};
}

// The accepted socket's own ends; the peer's socket has them swapped.
std::optional<Connection> connectionOf(int descriptor) {
    sockaddr_storage local{};
    sockaddr_storage remote{};
    socklen_t localSize = sizeof local;
    socklen_t remoteSize = sizeof remote;
    if (getsockname(descriptor, reinterpret_cast<sockaddr*>(&local), &localSize) != 0 ||
        getpeername(descriptor, reinterpret_cast<sockaddr*>(&remote), &remoteSize) != 0)
        return std::nullopt;
    const auto ownLocal = ipv4Endpoint(local);
    const auto ownRemote = ipv4Endpoint(remote);
    if (!ownLocal || !ownRemote)
        return std::nullopt;
    return Connection{*ownLocal, *ownRemote};
}

// A socket whose process has closed it (inode 0) belongs to nobody who could
// read a reply, and a closed socket's table row may show uid 0.
std::optional<uint> ownerOfOpenSocket(uint uid, quint64 inode) {
    if (inode == 0)
        return std::nullopt;
    return uid;
}

// What sock_diag said about one socket: whether the kernel answered at all,
// whether it knows the socket, and its owner while a process holds it open.
struct DiagAnswer {
    bool answered = false;
    bool found = false;
    std::optional<uint> owner;
};

DiagAnswer readDiagReply(const char* reply, ssize_t size) {
    for (auto* header = reinterpret_cast<const nlmsghdr*>(reply); size > 0 && NLMSG_OK(header, size);
         header = NLMSG_NEXT(header, size)) {
        if (header->nlmsg_type == SOCK_DIAG_BY_FAMILY) {
            const auto* diag = static_cast<const inet_diag_msg*>(NLMSG_DATA(header));
            return {true, true, ownerOfOpenSocket(diag->idiag_uid, diag->idiag_inode)};
        }
        if (header->nlmsg_type == NLMSG_ERROR) {
            const auto* error = static_cast<const nlmsgerr*>(NLMSG_DATA(header));
            return {error->error == -ENOENT, false, std::nullopt};
        }
    }
    return {};
}

// Asks the kernel for exactly one socket (no dump of the whole table) in the
// given family; IPv6 sockets reach our IPv4 listener with mapped addresses.
DiagAnswer askSockDiag(int family, SocketPeer::Endpoint local, SocketPeer::Endpoint remote) {
    const int netlink = socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (netlink < 0)
        return {};
    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } message{};
    message.header.nlmsg_len = sizeof message;
    message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    message.header.nlmsg_flags = NLM_F_REQUEST;
    message.request.sdiag_family = quint8(family);
    message.request.sdiag_protocol = IPPROTO_TCP;
    message.request.idiag_states = ~0u;
    message.request.id.idiag_sport = htons(local.port);
    message.request.id.idiag_dport = htons(remote.port);
    const int word = family == AF_INET ? 0 : 3;
    if (family == AF_INET6) {
        message.request.id.idiag_src[2] = htonl(0xffff);
        message.request.id.idiag_dst[2] = htonl(0xffff);
    }
    message.request.id.idiag_src[word] = local.address;
    message.request.id.idiag_dst[word] = remote.address;
    message.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    message.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;

    DiagAnswer answer;
    alignas(nlmsghdr) std::array<char, 8192> reply{};
    if (send(netlink, &message, sizeof message, 0) == ssize_t(sizeof message))
        answer = readDiagReply(reply.data(), recv(netlink, reply.data(), reply.size(), 0));
    close(netlink);
    return answer;
}

bool parseHex(QByteArrayView text, quint64& value) {
    bool ok = false;
    value = text.toULongLong(&ok, 16);
    return ok;
}

// "0100007F:B7BD" (tcp) or 32 hex digits and a port (tcp6, IPv4-mapped only).
std::optional<SocketPeer::Endpoint> parseTableEndpoint(QByteArrayView text) {
    const qsizetype colon = text.indexOf(':');
    if (colon != 8 && colon != 32)
        return std::nullopt;
    quint64 port = 0;
    quint64 address = 0;
    if (!parseHex(text.sliced(colon + 1), port) || port > 0xffff || !parseHex(text.sliced(colon - 8, 8), address))
        return std::nullopt;
    if (colon == 32) {
        // The kernel prints each 32-bit word as a host-order number, so the
        // ::ffff: prefix of a mapped address reads as 0000FFFF in network order.
        quint64 prefix = 0;
        const quint32 mappedMarker = htonl(0xffff);
        if (text.first(16) != QByteArrayView("0000000000000000") || !parseHex(text.sliced(16, 8), prefix) ||
            prefix != mappedMarker)
            return std::nullopt;
    }
    return SocketPeer::Endpoint{quint32(address), quint16(port)};
}

std::optional<uint> uidFromProcFile(const char* path, SocketPeer::Endpoint local, SocketPeer::Endpoint remote) {
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return SocketPeer::uidFromSocketTable(file.readAll(), local, remote);
}

}  // namespace

std::optional<uint> SocketPeer::uid(qintptr descriptor) {
    const auto connection = connectionOf(int(descriptor));
    if (!connection)
        return std::nullopt;
    const Endpoint peerLocal = connection->remote;
    const Endpoint peerRemote = connection->local;
    bool kernelAnswered = false;
    for (const int family : {AF_INET, AF_INET6}) {
        const DiagAnswer answer = askSockDiag(family, peerLocal, peerRemote);
        if (answer.found)
            return answer.owner;
        kernelAnswered = kernelAnswered || answer.answered;
    }
    if (kernelAnswered) {
        qCDebug(lcSocketPeer) << "No open socket at the far end of a loopback connection from port" << peerLocal.port;
        return std::nullopt;
    }
    // Without sock_diag (some sandboxes refuse it) the proc tables say the
    // same, only much slower, as they list every socket.
    if (const auto owner = uidFromProcFile("/proc/net/tcp", peerLocal, peerRemote))
        return owner;
    if (const auto owner = uidFromProcFile("/proc/net/tcp6", peerLocal, peerRemote))
        return owner;
    qCDebug(lcSocketPeer) << "No owner found for the peer of a loopback connection from port" << peerLocal.port;
    return std::nullopt;
}

std::optional<uint> SocketPeer::uidFromSocketTable(const QByteArray& table, Endpoint local, Endpoint remote) {
    // Columns: sl local rem st tx:rx tr:when retrnsmt uid timeout inode ...
    constexpr int localColumn = 1, remoteColumn = 2, uidColumn = 7, inodeColumn = 9;
    for (const QByteArray& line : table.split('\n')) {
        QList<QByteArray> columns;
        for (const QByteArray& column : line.split(' ')) {
            if (!column.isEmpty())
                columns.append(column);
        }
        if (columns.size() <= inodeColumn)
            continue;
        if (parseTableEndpoint(columns[localColumn]) != local || parseTableEndpoint(columns[remoteColumn]) != remote)
            continue;
        bool uidOk = false;
        bool inodeOk = false;
        const uint owner = columns[uidColumn].toUInt(&uidOk);
        const quint64 inode = columns[inodeColumn].toULongLong(&inodeOk);
        if (!uidOk || !inodeOk)
            return std::nullopt;
        return ownerOfOpenSocket(owner, inode);
    }
    return std::nullopt;
}

void SocketPeer::shutdownSending(qintptr descriptor) {
    shutdown(int(descriptor), SHUT_WR);
}
