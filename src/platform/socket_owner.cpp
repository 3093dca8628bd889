#include "platform/socket_owner.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Endpoint = SocketOwner::Endpoint;

// A connection as the socket we hold sees it; the far end has the two swapped.
struct Connection {
    Endpoint local;
    Endpoint remote;
};

// Where a socket of either family is bound, as far as IPv4 traffic goes. An
// IPv6 socket counts with an IPv4-mapped address, or with the unspecified
// address (0 here, as 0.0.0.0), which takes IPv4 connections too.
struct BoundAddress {
    Endpoint endpoint;
    bool ipv6 = false;
};

std::optional<Endpoint> ipv4Endpoint(const sockaddr_storage& address) {
    if (address.ss_family != AF_INET)
        return std::nullopt;
    const auto& in = reinterpret_cast<const sockaddr_in&>(address);
    return Endpoint{in.sin_addr.s_addr, ntohs(in.sin_port)};
}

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

// A socket that no process holds (inode 0: closed, or not yet accepted) has
// no owner who could read from it, whatever uid its row shows: kernels differ
// there, some show 0 and some the listener's owner.
std::optional<uid_t> ownerOfOpenSocket(uid_t uid, std::uint64_t inode) {
    if (inode == 0)
        return std::nullopt;
    return uid;
}

// An IPv6 address as four 32-bit words in network order.
std::optional<BoundAddress> fromIpv6Words(const std::array<std::uint32_t, 4>& words, std::uint16_t port) {
    if (words[0] != 0 || words[1] != 0)
        return std::nullopt;
    if (words[2] == htonl(0xffff))
        return BoundAddress{{words[3], port}, true};
    if (words[2] == 0 && words[3] == 0)
        return BoundAddress{{INADDR_ANY, port}, true};
    return std::nullopt;
}

// Picks, among the listening sockets on one port, the one that takes a
// connection to 127.0.0.1: the kernel looks for a listener bound to that
// address before one bound to every address, and at each step prefers an IPv4
// socket to an IPv6 one. So an IPv6-only listener ranks below the IPv4
// listener that takes the connections in its stead.
class ListenerChoice {
public:
    explicit ListenerChoice(std::uint16_t port) : port_(port) {}

    void consider(BoundAddress bound, unsigned state, uid_t uid, std::uint64_t inode) {
        const int rank = rankOf(bound);
        if (state != TCP_LISTEN || bound.endpoint.port != port_ || inode == 0 || rank >= rank_)
            return;
        rank_ = rank;
        owner_ = uid;
    }

    std::optional<uid_t> owner() const { return owner_; }

private:
    static constexpr int unranked = 4;

    static int rankOf(BoundAddress bound) {
        const int family = bound.ipv6 ? 1 : 0;
        if (bound.endpoint.address == htonl(INADDR_LOOPBACK))
            return family;
        if (bound.endpoint.address == htonl(INADDR_ANY))
            return 2 + family;
        return unranked;
    }

    std::uint16_t port_;
    int rank_ = unranked;
    std::optional<uid_t> owner_;
};

inet_diag_req_v2 diagRequest(int family, std::uint32_t states, std::uint16_t localPort) {
    inet_diag_req_v2 request{};
    request.sdiag_family = std::uint8_t(family);
    request.sdiag_protocol = IPPROTO_TCP;
    request.idiag_states = states;
    request.id.idiag_sport = htons(localPort);
    request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    return request;
}

// The error that ends a dump: a dump the kernel could not finish ends in a
// DONE message carrying a negative errno after its header.
int errorOfDone(std::string_view payload) {
    int error = 0;
    if (payload.size() >= sizeof error)
        std::memcpy(&error, payload.data(), sizeof error);
    return error;
}

// Hands each socket the kernel describes to `visit`, up to the end of a dump
// or the one reply to a request for one socket. False unless the kernel
// answered.
bool readDiagReplies(int netlink, bool dump, const std::function<void(const inet_diag_msg&)>& visit) {
    alignas(nlmsghdr) std::array<char, 8192> reply{};
    for (;;) {
        const ssize_t size = recv(netlink, reply.data(), reply.size(), 0);
        if (size <= 0)
            return false;
        const auto state = SocketOwner::readDiagMessages({reply.data(), std::size_t(size)}, dump, visit);
        if (state != SocketOwner::DiagReply::partial)
            return state == SocketOwner::DiagReply::answered;
    }
}

bool askSockDiag(const inet_diag_req_v2& request, bool dump, const std::function<void(const inet_diag_msg&)>& visit) {
    const int netlink = socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (netlink < 0)
        return false;
    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } message{};
    message.header.nlmsg_len = sizeof message;
    message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    message.header.nlmsg_flags = NLM_F_REQUEST | (dump ? NLM_F_DUMP : 0);
    message.request = request;
    const bool answered =
        send(netlink, &message, sizeof message, 0) == ssize_t(sizeof message) && readDiagReplies(netlink, dump, visit);
    close(netlink);
    return answered;
}

// What sock_diag said about one socket: whether it described it, and its
// owner while a process holds it open.
struct DiagAnswer {
    bool described = false;
    std::optional<uid_t> owner;
};

// Asks for exactly one socket (no dump of the whole table) in the given
// family; IPv6 sockets take IPv4 connections with mapped addresses.
DiagAnswer askAboutSocket(int family, Endpoint local, Endpoint remote) {
    inet_diag_req_v2 request = diagRequest(family, ~0u, local.port);
    request.id.idiag_dport = htons(remote.port);
    const int word = family == AF_INET ? 0 : 3;
    if (family == AF_INET6) {
        request.id.idiag_src[2] = htonl(0xffff);
        request.id.idiag_dst[2] = htonl(0xffff);
    }
    request.id.idiag_src[word] = local.address;
    request.id.idiag_dst[word] = remote.address;
    DiagAnswer answer;
    answer.described = askSockDiag(request, false, [&](const inet_diag_msg& socket) {
        answer.owner = ownerOfOpenSocket(socket.idiag_uid, socket.idiag_inode);
    });
    return answer;
}

std::optional<BoundAddress> diagBoundAddress(const inet_diag_msg& socket) {
    const auto& source = socket.id.idiag_src;
    const std::uint16_t port = ntohs(socket.id.idiag_sport);
    if (socket.idiag_family == AF_INET)
        return BoundAddress{{source[0], port}, false};
    return fromIpv6Words({source[0], source[1], source[2], source[3]}, port);
}

std::string fileText(const char* path) {
    std::string text;
    const int file = open(path, O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return text;
    std::array<char, 16384> buffer{};
    ssize_t size = 0;
    while ((size = read(file, buffer.data(), buffer.size())) > 0)
        text.append(buffer.data(), std::size_t(size));
    close(file);
    return text;
}

// What sock_diag has not described the proc tables say too, only much
// slower, as they list every socket: read once per question, and only then.
class SocketTables {
public:
    std::string_view text() {
        if (!text_)
            text_ = fileText("/proc/net/tcp") + fileText("/proc/net/tcp6");
        return *text_;
    }

private:
    std::optional<std::string> text_;
};

// The owner of the socket at the far end of `connection`.
std::optional<uid_t> farEndOwner(const Connection& connection, SocketTables& tables) {
    for (const int family : {AF_INET, AF_INET6}) {
        const DiagAnswer answer = askAboutSocket(family, connection.remote, connection.local);
        if (answer.described)
            return answer.owner;
    }
    return SocketOwner::ofConnectionInTable(tables.text(), connection.remote, connection.local);
}

std::optional<uid_t> listenerOwner(std::uint16_t port, SocketTables& tables) {
    ListenerChoice choice(port);
    const auto consider = [&](const inet_diag_msg& socket) {
        if (const auto bound = diagBoundAddress(socket))
            choice.consider(*bound, socket.idiag_state, socket.idiag_uid, socket.idiag_inode);
    };
    bool answered = true;
    for (const int family : {AF_INET, AF_INET6})
        answered = askSockDiag(diagRequest(family, 1u << TCP_LISTEN, port), true, consider) && answered;
    if (answered)
        return choice.owner();
    return SocketOwner::ofListenerInTable(tables.text(), port);
}

template <typename Number>
bool parseNumber(std::string_view text, Number& value, int base) {
    const char* end = text.data() + text.size();
    const auto [parsedTo, error] = std::from_chars(text.data(), end, value, base);
    return error == std::errc() && parsedTo == end;
}

// "0100007F:B7BD" (tcp) or 32 hex digits and a port (tcp6). The kernel prints
// each 32-bit word of an address as a host-order number, which read back is
// the word as it lies in memory: in network order.
std::optional<BoundAddress> parseTableAddress(std::string_view text) {
    const std::size_t colon = text.find(':');
    std::uint16_t port = 0;
    if ((colon != 8 && colon != 32) || !parseNumber(text.substr(colon + 1), port, 16))
        return std::nullopt;
    std::array<std::uint32_t, 4> words{};
    for (std::size_t word = 0; word < colon / 8; ++word) {
        if (!parseNumber(text.substr(word * 8, 8), words[word], 16))
            return std::nullopt;
    }
    if (colon == 8)
        return BoundAddress{{words[0], port}, false};
    return fromIpv6Words(words, port);
}

struct TableRow {
    BoundAddress local;
    BoundAddress remote;
    unsigned state = 0;
    uid_t uid = 0;
    std::uint64_t inode = 0;
};

std::optional<TableRow> parseTableRow(std::string_view line) {
    // Columns: sl local rem st tx:rx tr:when retrnsmt uid timeout inode ...
    constexpr std::size_t localColumn = 1, remoteColumn = 2, stateColumn = 3, uidColumn = 7, inodeColumn = 9;
    std::array<std::string_view, inodeColumn + 1> columns;
    std::size_t count = 0;
    std::size_t start = line.find_first_not_of(' ');
    while (start != line.npos && count < columns.size()) {
        const std::size_t end = line.find(' ', start);
        columns[count++] = line.substr(start, end - start);
        start = line.find_first_not_of(' ', end);
    }
    if (count < columns.size())
        return std::nullopt;
    TableRow row;
    const auto local = parseTableAddress(columns[localColumn]);
    const auto remote = parseTableAddress(columns[remoteColumn]);
    if (!local || !remote || !parseNumber(columns[stateColumn], row.state, 16) ||
        !parseNumber(columns[uidColumn], row.uid, 10) || !parseNumber(columns[inodeColumn], row.inode, 10))
        return std::nullopt;
    row.local = *local;
    row.remote = *remote;
    return row;
}

std::vector<TableRow> tableRows(std::string_view table) {
    std::vector<TableRow> rows;
    while (!table.empty()) {
        const std::size_t end = table.find('\n');
        if (const auto row = parseTableRow(table.substr(0, end)))
            rows.push_back(*row);
        table.remove_prefix(end == table.npos ? table.size() : end + 1);
    }
    return rows;
}

}  // namespace

std::optional<uid_t> SocketOwner::ofPeer(int descriptor) {
    const auto connection = connectionOf(descriptor);
    if (!connection)
        return std::nullopt;
    SocketTables tables;
    return farEndOwner(*connection, tables);
}

std::optional<uid_t> SocketOwner::ofServer(int descriptor) {
    const auto connection = connectionOf(descriptor);
    if (!connection)
        return std::nullopt;
    SocketTables tables;
    if (const auto owner = farEndOwner(*connection, tables))
        return owner;
    return listenerOwner(connection->remote.port, tables);
}

std::optional<uid_t> SocketOwner::ofListener(std::uint16_t port) {
    SocketTables tables;
    return listenerOwner(port, tables);
}

std::optional<uid_t> SocketOwner::ofConnectionInTable(std::string_view table, Endpoint local, Endpoint remote) {
    for (const TableRow& row : tableRows(table)) {
        if (row.local.endpoint == local && row.remote.endpoint == remote)
            return ownerOfOpenSocket(row.uid, row.inode);
    }
    return std::nullopt;
}

std::optional<uid_t> SocketOwner::ofListenerInTable(std::string_view table, std::uint16_t port) {
    ListenerChoice choice(port);
    for (const TableRow& row : tableRows(table))
        choice.consider(row.local, row.state, row.uid, row.inode);
    return choice.owner();
}

SocketOwner::DiagReply SocketOwner::readDiagMessages(std::string_view messages, bool dump,
                                                     const std::function<void(const inet_diag_msg&)>& visit) {
    while (messages.size() >= NLMSG_HDRLEN) {
        nlmsghdr header;
        std::memcpy(&header, messages.data(), sizeof header);
        // The kernel never splits a message: one longer than what was read
        // was cut short, and what it said is lost.
        if (header.nlmsg_len < NLMSG_HDRLEN || header.nlmsg_len > messages.size())
            return DiagReply::unanswered;
        const std::string_view payload = messages.substr(NLMSG_HDRLEN, header.nlmsg_len - NLMSG_HDRLEN);
        messages.remove_prefix(std::min<std::size_t>(NLMSG_ALIGN(header.nlmsg_len), messages.size()));
        switch (header.nlmsg_type) {
            case NLMSG_DONE:
                return dump && errorOfDone(payload) == 0 ? DiagReply::answered : DiagReply::unanswered;
            case NLMSG_ERROR:
                return DiagReply::unanswered;
            case SOCK_DIAG_BY_FAMILY: {
                if (payload.size() < sizeof(inet_diag_msg))
                    return DiagReply::unanswered;
                inet_diag_msg socket;
                std::memcpy(&socket, payload.data(), sizeof socket);
                visit(socket);
                if (!dump)
                    return DiagReply::answered;
                break;
            }
            default:
                break;
        }
    }
    return DiagReply::partial;
}
