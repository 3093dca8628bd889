#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTcpServer>

#include <nlohmann/json.hpp>

#include <deque>

class QTcpSocket;

// A model service on 127.0.0.1 that plays scripted replies in order and
// records every request. Replies can be whole bodies, bodies sent in pieces
// with short pauses (server-sent events), cut off mid-way, or a connection
// dropped before any answer.
class FakeModelServer : public QObject {
public:
    struct Reply {
        int status = 200;
        QList<QPair<QByteArray, QByteArray>> headers;
        // Sent one after the other with `pauseMs` between them; a streamed
        // reply has no Content-Length and ends when the connection closes.
        QList<QByteArray> chunks;
        bool streamed = false;
        // Close the connection without writing anything.
        bool dropConnection = false;
        int pauseMs = 5;
    };

    struct Request {
        QByteArray method;
        QByteArray path;
        QHash<QByteArray, QByteArray> headers;  // names in lower case
        QByteArray body;
        nlohmann::json json() const { return nlohmann::json::parse(body.toStdString()); }
    };

    static Reply json(int status, const QByteArray& body, QList<QPair<QByteArray, QByteArray>> headers = {});
    static Reply sse(QList<QByteArray> chunks, int status = 200);
    static Reply dropped();
    // A model list as the services answer it, one entry per id.
    static Reply models(const QStringList& ids);
    // As many ids as a service with a long history lists: more than one
    // line of chips holds at any width of the settings window.
    static const QStringList manyModels;

    FakeModelServer();
    ~FakeModelServer() override;

    QString baseURL() const;
    void enqueue(Reply reply);
    const QList<Request>& requests() const { return requests_; }
    // The "model" each request named, in the order they came.
    QStringList requestedModels() const;
    // True once `count` requests have arrived; spins the event loop meanwhile.
    bool waitForRequests(int count, int timeoutMs = 5000) const;
    // Whether the client closed the connection of the reply being streamed.
    int abortedStreams() const { return abortedStreams_; }

private:
    void accept();
    void readFrom(QTcpSocket* socket);
    void answer(QTcpSocket* socket, Reply reply);
    void sendChunks(QTcpSocket* socket, QList<QByteArray> chunks, int pauseMs);

    QTcpServer server_;
    std::deque<Reply> replies_;
    QList<Request> requests_;
    QHash<QTcpSocket*, QByteArray> pending_;
    int abortedStreams_ = 0;
};
