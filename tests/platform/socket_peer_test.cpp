/*
 * Checks SocketPeer::uid, which names the user owning the other end of a connected socket: this
 * process's own uid for a loopback connection it made, and no owner once the client has aborted,
 * for a listening socket, or for an invalid descriptor.
 */
#include "platform/socket_peer.h"

#include "support/wait_until.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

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
    // Polled, since the client's abort reaches the accepted end only after a while.
    EXPECT_TRUE(waitUntil([&] { return !SocketPeer::uid(accepted->socketDescriptor()); }, 5000));
}

TEST(SocketPeerTest, NoOwnerForSomethingThatIsNotAConnection) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    EXPECT_EQ(SocketPeer::uid(server.socketDescriptor()), std::nullopt);
    EXPECT_EQ(SocketPeer::uid(-1), std::nullopt);
}

}  // namespace
