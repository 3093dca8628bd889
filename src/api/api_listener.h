#pragma once

#include <QTcpServer>

// A listening socket that hands each accepted connection over as a plain
// descriptor, so the connection can be driven without QTcpSocket, which cannot
// half-close and drops a pending reply when the client finishes sending.
class APIListener : public QTcpServer {
    Q_OBJECT

public:
    using QTcpServer::QTcpServer;

signals:
    void accepted(qintptr descriptor);

protected:
    void incomingConnection(qintptr descriptor) override;
};
