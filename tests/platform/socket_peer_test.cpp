#include "platform/socket_peer.h"

#include "support/wait_until.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

const quint32 loopback = htonl(INADDR_LOOPBACK);

// Rows as the kernel prints them: the client's socket (uid 1000), the
// server's accepted end (uid 0), a closed socket in TIME_WAIT, and an
// IPv6 socket that reached an IPv4 listener through a mapped address.
const QByteArray table =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
    "   0: 0100007F:B7BD 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 20001 1 0\n"
    "   1: 0100007F:D431 0100007F:B7BD 01 00000000:00000000 00:00000000 00000000  1000        0 20002 1 0\n"
    "   2: 0100007F:B7BD 0100007F:D431 01 00000000:00000000 00:00000000 00000000     0        0 20003 1 0\n"
    "   3: 0100007F:D432 0100007F:B7BD 06 00000000:00000000 03:00001770 00000000     0        0 0 3 0\n";

const QByteArray table6 =
    "  sl  local_address                         remote_address                        st tx_queue rx_queue tr "
    "tm->when retrnsmt   uid  timeout inode\n"
    "   0: 0000000000000000FFFF00000100007F:D433 0000000000000000FFFF00000100007F:B7BD 01 00000000:00000000 "
    "00:00000000 00000000  1001        0 30001 1 0\n"
    "   1: 00000000000000000000000001000000:D434 0000000000000000FFFF00000100007F:B7BD 01 00000000:00000000 "
    "00:00000000 00000000  1002        0 30002 1 0\n";

TEST(SocketPeerTest, FindsTheOwnerInTheSocketTable) {
    const SocketPeer::Endpoint server{loopback, 0xB7BD};
    struct Case {
        const char* name;
        const QByteArray& table;
        SocketPeer::Endpoint local;
        SocketPeer::Endpoint remote;
        std::optional<uint> uid;
    };
    const Case cases[] = {
        {"client socket", table, {loopback, 0xD431}, server, 1000u},
        {"the swapped row is the server's own end", table, server, {loopback, 0xD431}, 0u},
        {"a closed socket has no owner", table, {loopback, 0xD432}, server, std::nullopt},
        {"no such connection", table, {loopback, 0xD439}, server, std::nullopt},
        {"IPv4-mapped IPv6 socket", table6, {loopback, 0xD433}, server, 1001u},
        {"a plain IPv6 address is not an IPv4 peer", table6, {htonl(1), 0xD434}, server, std::nullopt},
        {"garbage", "not a table\n\n1: zz:zz yy:yy", {loopback, 0xD431}, server, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SocketPeer::uidFromSocketTable(c.table, c.local, c.remote), c.uid) << c.name;
}

TEST(SocketPeerTest, OwnLoopbackConnectionBelongsToUs) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    ASSERT_TRUE(waitUntil([&] { return server.hasPendingConnections(); }, 5000));
    QTcpSocket* accepted = server.nextPendingConnection();
    EXPECT_EQ(SocketPeer::uid(accepted->socketDescriptor()), ::getuid());
}

TEST(SocketPeerTest, ClientThatClosedItsSocketHasNoOwner) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    ASSERT_TRUE(waitUntil([&] { return server.hasPendingConnections(); }, 5000));
    QTcpSocket* accepted = server.nextPendingConnection();
    client.abort();
    EXPECT_TRUE(waitUntil([&] { return !SocketPeer::uid(accepted->socketDescriptor()); }, 5000));
}

TEST(SocketPeerTest, NoOwnerForSomethingThatIsNotAConnection) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    EXPECT_EQ(SocketPeer::uid(server.socketDescriptor()), std::nullopt);
    EXPECT_EQ(SocketPeer::uid(-1), std::nullopt);
}

}  // namespace
