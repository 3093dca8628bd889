#pragma once

#include <QPointer>
#include <QString>

class APIConnection;

// The answer function of one long poll (POST /chat, GET /listen, POST /game),
// handed to the app together with the request. Calling it answers the waiting
// client with {"status":<status word>,<key>:<text>}; only the first answer of
// a connection is written, and calls after the client left do nothing. It
// never keeps the connection alive by itself, so the app may hold on to it.
//
// `pollId` names the long poll in the server's withdrawal notice.
class APIReply {
public:
    APIReply(QPointer<APIConnection> connection, quint64 pollId, QString statusWord, QString key);

    quint64 pollId() const { return pollId_; }
    void operator()(const QString& text) const;

private:
    QPointer<APIConnection> connection_;
    quint64 pollId_;
    QString statusWord_;
    QString key_;
};
