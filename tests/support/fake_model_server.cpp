/*
 * Each accepted socket's bytes are buffered until the header block and as many body bytes as
 * Content-Length says have arrived. The request is then recorded and answered by the reply at the
 * front of the queue, or by a 500 error when the queue is empty. A reply is written as a head
 * followed by its chunks, one chunk per timer tick, and the connection is closed after the last
 * chunk. abortedStreams counts sends that found the socket closed or deleted before all of their
 * chunks went out.
 */
#include "support/fake_model_server.h"

#include "support/wait_until.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

// The JSON Content-Type is appended after the caller's headers. The whole body is one chunk, not
// streamed, with no pause.
FakeModelServer::Reply FakeModelServer::json(int status, const QByteArray& body,
                                             QList<QPair<QByteArray, QByteArray>> headers) {
    headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    return Reply{status, headers, {body}, false, false, 0};
}

FakeModelServer::Reply FakeModelServer::models(const QStringList& ids) {
    nlohmann::json data = nlohmann::json::array();
    for (const QString& id : ids)
        data.push_back({{"id", id.toStdString()}});
    return json(200, QByteArray::fromStdString(nlohmann::json{{"data", data}}.dump()));
}

const QStringList FakeModelServer::manyModels = {
    "claude-3-5-haiku-20241022",  "claude-3-5-sonnet-20240620", "claude-3-5-sonnet-20241022",
    "claude-3-7-sonnet-20250219", "claude-3-haiku-20240307",    "claude-3-opus-20240229",
    "claude-3-sonnet-20240229",   "claude-haiku-4-5-20251001",  "claude-opus-4-1-20250805",
    "claude-opus-4-20250514",     "claude-sonnet-4-5-20250929", "claude-sonnet-4-20250514"};

// The Reply is streamed with a 5 ms pause between chunks, so answer writes no Content-Length.
FakeModelServer::Reply FakeModelServer::sse(QList<QByteArray> chunks, int status) {
    return Reply{status,
                 {qMakePair(QByteArray("Content-Type"), QByteArray("text/event-stream"))},
                 std::move(chunks),
                 true,
                 false,
                 5};
}

FakeModelServer::Reply FakeModelServer::dropped() {
    Reply reply;
    reply.dropConnection = true;
    return reply;
}

FakeModelServer::FakeModelServer() {
    connect(&server_, &QTcpServer::newConnection, this, &FakeModelServer::accept);
    // Port 0 lets the system choose a free port; baseURL reads it back with serverPort.
    server_.listen(QHostAddress::LocalHost, 0);
}

FakeModelServer::~FakeModelServer() {
    server_.close();
}

// Each recorded body is expected to be JSON with a string "model" field.
QStringList FakeModelServer::requestedModels() const {
    QStringList models;
    for (const Request& request : requests_)
        models.append(QString::fromStdString(request.json()["model"].get<std::string>()));
    return models;
}

QString FakeModelServer::baseURL() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort());
}

void FakeModelServer::enqueue(Reply reply) {
    replies_.push_back(std::move(reply));
}

bool FakeModelServer::waitForRequests(int count, int timeoutMs) const {
    return waitUntil([&] { return requests_.size() >= count; }, timeoutMs);
}

void FakeModelServer::accept() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

// Called on every readyRead, so a request split over several reads is put together in pending_.
void FakeModelServer::readFrom(QTcpSocket* socket) {
    QByteArray& buffer = pending_[socket];
    buffer += socket->readAll();
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;
    Request request;
    // Lines are split on '\n' alone; each field is trimmed, which removes the leftover '\r'.
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.path = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    const qsizetype length = request.headers.value("content-length", "0").toLongLong();
    // For example, with the blank line at offset 100 and Content-Length 20, the request waits
    // until 124 bytes have come in.
    if (buffer.size() < headEnd + 4 + length)
        return;
    request.body = buffer.mid(headEnd + 4, length);
    pending_.remove(socket);
    requests_.append(request);

    // A request with no scripted reply still gets an answer, a 500 with an error body, so the
    // client never hangs.
    Reply reply = FakeModelServer::json(500, R"({"error":{"message":"no scripted reply"}})");
    if (!replies_.empty()) {
        reply = std::move(replies_.front());
        replies_.pop_front();
    }
    answer(socket, std::move(reply));
}

void FakeModelServer::answer(QTcpSocket* socket, Reply reply) {
    if (reply.dropConnection) {
        socket->abort();
        return;
    }
    // Connection: close and a Content-Length equal to the joined chunks let a client read a
    // non-streamed body to its end.
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " Scripted\r\nConnection: close\r\n";
    for (const auto& [name, value] : reply.headers)
        head += name + ": " + value + "\r\n";
    if (!reply.streamed)
        head += "Content-Length: " + QByteArray::number(reply.chunks.join().size()) + "\r\n";
    socket->write(head + "\r\n");
    sendChunks(socket, reply.chunks, reply.pauseMs);
}

// Runs again through a single-shot timer every pauseMs until the list is empty. An empty list
// closes the connection, so a json reply is closed one pause after its only chunk.
void FakeModelServer::sendChunks(QTcpSocket* socket, QList<QByteArray> chunks, int pauseMs) {
    if (socket->state() != QAbstractSocket::ConnectedState) {
        ++abortedStreams_;
        return;
    }
    if (chunks.isEmpty()) {
        socket->disconnectFromHost();
        return;
    }
    socket->write(chunks.takeFirst());
    socket->flush();
    // A QPointer is captured because the socket deletes itself later when it disconnects. A null
    // pointer counts the stream as aborted.
    QTimer::singleShot(pauseMs, this, [this, socket = QPointer<QTcpSocket>(socket), chunks, pauseMs] {
        if (socket)
            sendChunks(socket, chunks, pauseMs);
        else
            ++abortedStreams_;
    });
}
