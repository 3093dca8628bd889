/*
 * Tests SocketOwner's ways of finding the user behind the server end of a TCP connection or a
 * listener. Table tests hand fixed text, laid out as the kernel prints its socket tables, to
 * ofConnectionInTable and ofListenerInTable. The sock_diag test builds netlink messages byte by
 * byte for readDiagMessages. The live tests open loopback sockets and query ofPeer, ofServer and
 * ofListener against a UserListener run by this user or, under root, by nobody.
 */
#include "platform/socket_owner.h"

#include "support/user_listener.h"
#include "support/wait_until.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

// Failure messages name the state of a reply.
void PrintTo(SocketOwner::DiagReply reply, std::ostream* out) {
    // The value of a DiagReply indexes this array, so the names must follow the order of its
    // enumerators.
    constexpr const char* names[] = {"partial", "answered", "unanswered"};
    *out << names[int(reply)];
}

namespace {

using Endpoint = SocketOwner::Endpoint;

// Addresses stay in network byte order, as sockaddr_in holds them, while ports are plain numbers
// that connectTo converts with htons.
const std::uint32_t loopback = htonl(INADDR_LOOPBACK);
const std::uint16_t apiPort = 0xB7BD;
const Endpoint server{loopback, apiPort};
// Stands for another user's sockets in the tables, and is the user ServerOfAnotherUsersProgram
// runs its listener as.
constexpr uid_t nobody = 65534;

// Rows as the kernel prints them, around the API port 0xB7BD: a listener of
// another user (65534), a client socket (1000), the listener's end of that
// connection once accepted (65534) and of another not yet accepted (inode 0,
// whatever its uid says), and a socket closed in TIME_WAIT.
const std::string header =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n";
const std::string listenerOfNobody =
    "   0: 0100007F:B7BD 00000000:0000 0A 00000000:00000000 00:00000000 00000000 65534        0 20001 1 0\n";
// 01 marks established connections and 06 TIME_WAIT; rows 3 and 4 have inode 0, which must mean no
// owner even where the uid column says 0.
const std::string connections =
    "   1: 0100007F:D431 0100007F:B7BD 01 00000000:00000000 00:00000000 00000000  1000        0 20002 1 0\n"
    "   2: 0100007F:B7BD 0100007F:D431 01 00000000:00000000 00:00000000 00000000 65534        0 20003 1 0\n"
    "   3: 0100007F:B7BD 0100007F:D436 01 00000000:00000000 00:00000000 00000000     0        0 0 1 0\n"
    "   4: 0100007F:D432 0100007F:B7BD 06 00000000:00000000 03:00001770 00000000     0        0 0 3 0\n";
// One header, then the rows, as a single read of the table would return them.
const std::string table = header + listenerOfNobody + connections;

// An IPv6 socket that reached an IPv4 listener through a mapped address, and
// one with a plain IPv6 address.
const std::string table6 =
    "  sl  local_address                         remote_address                        st tx_queue rx_queue tr "
    "tm->when retrnsmt   uid  timeout inode\n"
    "   0: 0000000000000000FFFF00000100007F:D433 0000000000000000FFFF00000100007F:B7BD 01 00000000:00000000 "
    "00:00000000 00000000  1001        0 30001 1 0\n"
    "   1: 00000000000000000000000001000000:D434 0000000000000000FFFF00000100007F:B7BD 01 00000000:00000000 "
    "00:00000000 00000000  1002        0 30002 1 0\n";

TEST(SocketOwnerTest, FindsTheOwnerOfAConnectionInTheSocketTable) {
    struct Case {
        const char* name;
        std::string table;
        Endpoint local;
        Endpoint remote;
        std::optional<uid_t> uid;
    };
    // Each row is keyed by its local and remote endpoints, so swapping them selects the other end
    // of the same connection: 0xD431 to the port is the client's row, the port to 0xD431 the
    // server's.
    const Case cases[] = {
        {"client socket", table, {loopback, 0xD431}, server, 1000u},
        {"the swapped row is the server's own end", table, server, {loopback, 0xD431}, nobody},
        {"a server end not yet accepted has no owner", table, server, {loopback, 0xD436}, std::nullopt},
        {"a closed socket has no owner", table, {loopback, 0xD432}, server, std::nullopt},
        {"no such connection", table, {loopback, 0xD439}, server, std::nullopt},
        {"IPv4-mapped IPv6 socket", table6, {loopback, 0xD433}, server, 1001u},
        {"both tables one after the other", table + table6, {loopback, 0xD433}, server, 1001u},
        {"a plain IPv6 address is not an IPv4 peer", table6, {htonl(1), 0xD434}, server, std::nullopt},
        {"garbage", "not a table\n\n1: zz:zz yy:yy", {loopback, 0xD431}, server, std::nullopt},
    };
    // In table6 the ::1 row ends in the same eight hex digits that htonl(1) prints as, so only a
    // full ::ffff: prefix may let an IPv6 row match an IPv4 endpoint; text that does not parse
    // gives no owner.
    for (const Case& c : cases)
        EXPECT_EQ(SocketOwner::ofConnectionInTable(c.table, c.local, c.remote), c.uid) << c.name;
}

// One listener row of the table: its address as the kernel prints it, its
// state, owner and inode.
std::string listenerRow(const std::string& address, const char* state, uid_t uid, int inode) {
    // Zeros as long as the local address without its five-character port, so 0100007F:B7BD gets
    // 00000000 and an IPv6 address gets 32 zeros, then a zero port.
    const std::string remote(address.size() - 5, '0');
    // After the uid come a zero timeout and the inode, which the closed-listener case sets to 0.
    return "   0: " + address + " " + remote + ":0000 " + state + " 00000000:00000000 00:00000000 00000000 " +
           std::to_string(uid) + " 0 " + std::to_string(inode) + " 1 0\n";
}

TEST(SocketOwnerTest, FindsTheListenerThatTakesLoopbackConnectionsInTheSocketTable) {
    const std::string ipv4Loopback = "0100007F:B7BD";
    const std::string ipv4Any = "00000000:B7BD";
    const std::string mappedLoopback = "0000000000000000FFFF00000100007F:B7BD";
    const std::string ipv6Any = "00000000000000000000000000000000:B7BD";
    struct Case {
        const char* name;
        std::string table;
        std::optional<uid_t> uid;
    };
    // The kernel lets several listeners share a port only when at most one
    // of them can take an IPv4 connection, the IPv6-only one last below.
    const Case cases[] = {
        {"another user's listener among connections", table, nobody},
        {"a listener on every IPv4 address", listenerRow(ipv4Any, "0A", 1001, 1), 1001u},
        {"an IPv6 listener on a mapped loopback address", listenerRow(mappedLoopback, "0A", 1001, 1), 1001u},
        {"an IPv6 listener on every address", table6 + listenerRow(ipv6Any, "0A", 1001, 1), 1001u},
        {"127.0.0.1 before an IPv6-only listener on every address",
         listenerRow(ipv6Any, "0A", 1002, 2) + listenerRow(ipv4Loopback, "0A", 1001, 1), 1001u},
        {"0.0.0.0 before an IPv6-only listener on every address",
         listenerRow(ipv6Any, "0A", 1002, 2) + listenerRow(ipv4Any, "0A", 1001, 1), 1001u},
        {"a mapped 127.0.0.1 before an IPv6-only listener on every address",
         listenerRow(ipv6Any, "0A", 1002, 2) + listenerRow(mappedLoopback, "0A", 1001, 1), 1001u},
        {"a listener on another loopback address", listenerRow("0200007F:B7BD", "0A", 1001, 1), std::nullopt},
        {"a listener on ::1", listenerRow("00000000000000000000000001000000:B7BD", "0A", 1001, 1), std::nullopt},
        {"a listener on another port", listenerRow("0100007F:B7BE", "0A", 1001, 1), std::nullopt},
        {"a socket bound but not listening", listenerRow(ipv4Loopback, "07", 1001, 1), std::nullopt},
        {"a listener that was closed", listenerRow(ipv4Loopback, "0A", 1001, 0), std::nullopt},
        {"connections on the port only", header + connections, std::nullopt},
        {"garbage", "0: 0100007F:B7BD 00000000:0000 0A x x x -1 0 1 1 0\n", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SocketOwner::ofListenerInTable(c.table, apiPort), c.uid) << c.name;
}

// Netlink messages as the kernel sends them on a sock_diag socket, each
// padded to the alignment netlink keeps.
std::string netlinkMessage(std::uint16_t type, const void* payload, std::size_t size) {
    nlmsghdr header{};
    // nlmsg_len counts the 16-byte header and the payload but not the padding: a 4-byte payload
    // gives 20, already a multiple of 4 and so unpadded.
    header.nlmsg_len = NLMSG_LENGTH(size);
    header.nlmsg_type = type;
    std::string message(reinterpret_cast<const char*>(&header), sizeof header);
    message.append(static_cast<const char*>(payload), size);
    // Padding to NLMSG_ALIGN makes the next appended message start where the kernel would put it.
    message.resize(NLMSG_ALIGN(message.size()));
    return message;
}

std::string describedSocket(uid_t uid) {
    inet_diag_msg socket{};
    socket.idiag_family = AF_INET;
    // Only family, uid and inode are filled in; the test's callback records idiag_uid, so the uid
    // tells the described sockets apart.
    socket.idiag_uid = uid;
    socket.idiag_inode = 20001;
    return netlinkMessage(SOCK_DIAG_BY_FAMILY, &socket, sizeof socket);
}

std::string done(int error) {
    // NLMSG_DONE carries an int: 0 ends a full dump, a negative errno ends one cut short.
    return netlinkMessage(NLMSG_DONE, &error, sizeof error);
}

std::string refused(int error) {
    nlmsgerr refusal{};
    // A zero error is an acknowledgement, which describes no socket; the embedded header names the
    // request being answered.
    refusal.error = error;
    refusal.msg.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    return netlinkMessage(NLMSG_ERROR, &refusal, sizeof refusal);
}

// A kernel without a handler for TCP sockets answers every request with
// -ENOENT, the answer that also means "no such socket", or, with inet_diag
// loaded but not tcp_diag, ends a dump with it: no reply that describes no
// socket may pass for an answer, so the socket tables are read instead.
TEST(SocketOwnerTest, TellsWhenSockDiagAnsweredFromItsMessages) {
    using Reply = SocketOwner::DiagReply;
    // Whether readDiagMessages reads the reply to a dump or to a request for one socket.
    constexpr bool dump = true;
    constexpr bool oneSocket = false;
    struct Case {
        const char* name;
        std::string messages;
        bool dump;
        Reply reply;
        std::vector<uid_t> described;
    };
    // One case per row.
    // clang-format off
    const Case cases[] = {
        {"listeners, then the end of the dump", describedSocket(1000) + describedSocket(65534) + done(0), dump,
         Reply::answered, {1000, 65534}},
        {"no listener at all", done(0), dump, Reply::answered, {}},
        {"the end of a dump without its error field", netlinkMessage(NLMSG_DONE, nullptr, 0), dump,
         Reply::answered, {}},
        {"messages that are no answer are passed over",
         netlinkMessage(NLMSG_NOOP, nullptr, 0) + describedSocket(1000) + done(0), dump, Reply::answered, {1000}},
        {"the one socket asked for", describedSocket(1000), oneSocket, Reply::answered, {1000}},
        {"no handler: -ENOENT to a dump", refused(-ENOENT), dump, Reply::unanswered, {}},
        {"no handler, or no such socket: -ENOENT to a request for one", refused(-ENOENT), oneSocket,
         Reply::unanswered, {}},
        {"no tcp_diag: a dump ended by -ENOENT", done(-ENOENT), dump, Reply::unanswered, {}},
        {"a dump cut short by an error", describedSocket(1000) + done(-EINTR), dump, Reply::unanswered, {1000}},
        {"refused: -EPERM to a dump", refused(-EPERM), dump, Reply::unanswered, {}},
        {"refused: -EINVAL to a request for one", refused(-EINVAL), oneSocket, Reply::unanswered, {}},
        {"an acknowledgement describes no socket", refused(0), oneSocket, Reply::unanswered, {}},
        {"an end describes no socket", done(0), oneSocket, Reply::unanswered, {}},
        {"the rest of the dump comes in the next read", describedSocket(1000), dump, Reply::partial, {1000}},
        {"nothing read yet", "", dump, Reply::partial, {}},
        {"a message cut short on reading", describedSocket(1000).substr(0, 40), dump, Reply::unanswered, {}},
        {"a socket message too short to describe one", netlinkMessage(SOCK_DIAG_BY_FAMILY, "abcd", 4), oneSocket,
         Reply::unanswered, {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        std::vector<uid_t> described;
        // A dump counts as answered only once ended by NLMSG_DONE with no error, a single request
        // only once a socket was described; a dump still open is partial, but a message cut short
        // is unanswered. Sockets before a failing end still reach the callback, as the -EINTR case
        // shows.
        const auto reply = SocketOwner::readDiagMessages(
            c.messages, c.dump, [&](const inet_diag_msg& socket) { described.push_back(socket.idiag_uid); });
        EXPECT_EQ(reply, c.reply) << c.name;
        EXPECT_EQ(described, c.described) << c.name;
    }
}

int connectTo(std::uint16_t port) {
    const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = loopback;
    // The descriptor is returned even if connect fails, after marking the test failed.
    EXPECT_EQ(::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    return client;
}

// The server of a connection is the same user's before its program accepts
// the connection as after: a program that takes its time must not pass for
// nobody's, nor for root's.
void expectServerOwner(uid_t uid) {
    // Late acceptance leaves the connection queued, so ofPeer must find no owner yet while
    // ofServer and ofListener still name the user; at once, ofPeer is polled until the listener
    // has accepted.
    for (const auto accepting : {UserListener::Accepting::late, UserListener::Accepting::atOnce}) {
        const bool atOnce = accepting == UserListener::Accepting::atOnce;
        SCOPED_TRACE(atOnce ? "accepting at once" : "accepting late");
        UserListener listener(uid, accepting);
        // Port 0 means the listener could not be set up.
        ASSERT_NE(listener.port(), 0);
        const int client = connectTo(listener.port());
        if (atOnce)
            EXPECT_TRUE(waitUntil([&] { return SocketOwner::ofPeer(client) == uid; }));
        else
            EXPECT_EQ(SocketOwner::ofPeer(client), std::nullopt) << "not accepted, so nobody's";
        EXPECT_EQ(SocketOwner::ofServer(client), uid);
        EXPECT_EQ(SocketOwner::ofListener(listener.port()), uid);
        ::close(client);
    }
}

TEST(SocketOwnerTest, ServerOfTheUsersOwnProgram) {
    expectServerOwner(::getuid());
}

TEST(SocketOwnerTest, ServerOfAnotherUsersProgram) {
    if (::getuid() != 0)
        GTEST_SKIP() << "a listener of another user needs root to switch users";
    expectServerOwner(nobody);
}

TEST(SocketOwnerTest, NoListenerOnAPortThatIsOnlyBound) {
    const int bound = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = loopback;
    socklen_t size = sizeof address;
    // Port 0 in the zeroed address lets the kernel choose one; getsockname reads it back in
    // network order, hence ntohs below.
    ASSERT_EQ(::bind(bound, reinterpret_cast<sockaddr*>(&address), size), 0);
    ASSERT_EQ(::getsockname(bound, reinterpret_cast<sockaddr*>(&address), &size), 0);
    EXPECT_EQ(SocketOwner::ofListener(ntohs(address.sin_port)), std::nullopt);
    // Bound but never listening, so neither the port nor the socket has an owner.
    EXPECT_EQ(SocketOwner::ofServer(bound), std::nullopt);
    ::close(bound);
}

}  // namespace
