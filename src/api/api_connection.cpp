/*
 * Serves one accepted HTTP client socket on the main thread through a phase machine: reading until
 * the framer holds a full request, handed over while the owner prepares an answer, writing the
 * reply, lingering after a half-close, then closed. start() arms the arrival deadline and the read
 * notifier. respond() writes the single reply, giveUp() ends an abandoned request, and
 * closeSocket() closes the descriptor and emits closed(); if that has not happened, the destructor
 * closes it without a signal. One timer serves as the deadline of every phase.
 */
#include "api/api_connection.h"

#include "platform/socket_peer.h"

#include <QLoggingCategory>

#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace {

Q_LOGGING_CATEGORY(lcConnection, "com.zuv-notch-ui.APIConnection")

constexpr qsizetype readChunkSize = 65'536;
// Together with the chunk size, this caps one notifier activation at 16 × 64 KiB = 1 MiB read.
constexpr int readsPerWakeUp = 16;

QByteArray replyText(QByteArrayView status, QByteArrayView body) {
    QByteArray text;
    text.reserve(200 + body.size());
    text.append("HTTP/1.1 ").append(status).append("\r\n");
    text.append("Content-Type: application/json\r\n");
    text.append("Content-Length: ").append(QByteArray::number(body.size())).append("\r\n");
    text.append("Connection: close\r\n");
    text.append("Access-Control-Allow-Origin: *\r\n");
    // Only a 204 status adds the allowed methods and headers, as a CORS preflight answer needs;
    // every reply allows any origin and closes the connection.
    if (status == QByteArrayView("204 No Content")) {
        text.append("Access-Control-Allow-Methods: GET, POST, OPTIONS\r\n");
        text.append("Access-Control-Allow-Headers: Content-Type\r\n");
    }
    text.append("\r\n").append(body);
    return text;
}

}  // namespace

APIConnection::APIConnection(qintptr descriptor, const APIServerLimits& limits, QObject* parent)
    : QObject(parent),
      descriptor_(descriptor),
      limits_(limits),
      framer_(limits.maxRequestSize),
      readNotifier_(descriptor, QSocketNotifier::Read) {
    // The notifier stays off until start(), so no bytes are read before then.
    readNotifier_.setEnabled(false);
    deadline_.setSingleShot(true);
    connect(&readNotifier_, &QSocketNotifier::activated, this, &APIConnection::readAvailable);
    connect(&deadline_, &QTimer::timeout, this, &APIConnection::deadlinePassed);
}

APIConnection::~APIConnection() {
    // After closeSocket() the descriptor is already closed; closing it again could close an
    // unrelated descriptor that reused the number.
    if (phase_ == Phase::closed)
        return;
    stopWatching();
    ::close(int(descriptor_));
}

void APIConnection::start() {
    deadline_.start(limits_.arrivalTimeout);
    readNotifier_.setEnabled(true);
}

void APIConnection::waitForAnswer(std::chrono::milliseconds timeout) {
    // Only a handed-over request gets a new deadline; in any other phase the call does nothing.
    if (phase_ == Phase::handedOver)
        deadline_.start(timeout);
}

void APIConnection::respond(QByteArrayView status, QByteArrayView body) {
    // Only the first answer counts; later calls, including those after giveUp(), are ignored.
    if (answered_)
        return;
    answered_ = true;
    deadline_.stop();
    outgoing_ = replyText(status, body);
    phase_ = Phase::writing;
    // answered() is emitted before writing starts, because writing may finish and close the socket
    // within this same call.
    emit answered();
    writePending();
}

void APIConnection::readAvailable() {
    // A few chunks per wake-up, then back to the event loop, so a client that
    // never stops sending cannot hold the main thread.
    for (int reads = 0; reads < readsPerWakeUp && phase_ != Phase::closed; ++reads) {
        if (!readOnce())
            return;
    }
}

bool APIConnection::readOnce() {
    char buffer[readChunkSize];
    const ssize_t size = ::recv(int(descriptor_), buffer, sizeof buffer, 0);
    if (size > 0) {
        chunkArrived(QByteArrayView(buffer, size));
        return true;
    }
    if (size == 0) {
        peerFinished();
        return false;
    }
    // An interrupted call is retried on the next pass of the loop and counts as one of the reads.
    if (errno == EINTR)
        return true;
    // EAGAIN means nothing is left to read for now; only other errors count as failures.
    if (errno != EAGAIN && errno != EWOULDBLOCK)
        readFailed();
    return false;
}

void APIConnection::chunkArrived(QByteArrayView chunk) {
    if (phase_ != Phase::reading)
        return;  // Bytes after the request are not ours to read.
    switch (framer_.append(chunk)) {
        case HTTPRequestFramer::State::incomplete:
            return;
        case HTTPRequestFramer::State::tooLarge:
            respond("413 Payload Too Large", R"({"error":"request too large"})");
            return;
        case HTTPRequestFramer::State::malformed:
            respond("400 Bad Request", R"({"error":"invalid request"})");
            return;
        case HTTPRequestFramer::State::unsupportedTransferCoding:
            respond("501 Not Implemented", R"({"error":"transfer coding not supported"})");
            return;
        case HTTPRequestFramer::State::complete:
            deadline_.stop();
            phase_ = Phase::handedOver;
            emit requestReceived(framer_.request());
            return;
    }
}

void APIConnection::peerFinished() {
    peerDoneSending_ = true;
    // The end of input stays readable; stop listening so it is not reported forever.
    readNotifier_.setEnabled(false);
    switch (phase_) {
        case Phase::reading:
            respond("400 Bad Request", R"({"error":"incomplete request"})");
            return;
        case Phase::handedOver:
            // End of input alone does not tell a client that closed from one that
            // only finished sending and still waits; a socket its process still
            // holds open is still waiting.
            if (!SocketPeer::uid(descriptor_))
                giveUp();
            return;
        case Phase::writing:
            return;
        case Phase::lingering:
        case Phase::closed:
            closeSocket();
            return;
    }
}

void APIConnection::readFailed() {
    readNotifier_.setEnabled(false);
    switch (phase_) {
        case Phase::reading:
            // Marking the peer done makes replySent() close the socket instead of lingering after
            // a failed read.
            peerDoneSending_ = true;
            respond("500 Internal Server Error", R"({"error":"internal error"})");
            return;
        case Phase::handedOver:
            giveUp();
            return;
        case Phase::writing:
        case Phase::lingering:
        case Phase::closed:
            closeSocket();
            return;
    }
}

void APIConnection::writePending() {
    while (!outgoing_.isEmpty()) {
        // MSG_NOSIGNAL turns a send to a closed peer into an EPIPE error instead of a SIGPIPE that
        // would end the process.
        const ssize_t sent = ::send(int(descriptor_), outgoing_.constData(), size_t(outgoing_.size()), MSG_NOSIGNAL);
        if (sent >= 0) {
            // A partial send removes only the bytes accepted and loops to send the rest.
            outgoing_.remove(0, sent);
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            waitUntilWritable();
            return;
        }
        qCDebug(lcConnection) << "Reply not delivered:" << strerror(errno);
        closeSocket();
        return;
    }
    if (writeNotifier_)
        writeNotifier_->setEnabled(false);
    replySent();
}

// Most replies fit the socket buffer at once; only the rest waits for room.
void APIConnection::waitUntilWritable() {
    if (!writeNotifier_) {
        writeNotifier_ = std::make_unique<QSocketNotifier>(descriptor_, QSocketNotifier::Write);
        connect(writeNotifier_.get(), &QSocketNotifier::activated, this, &APIConnection::writePending);
    }
    writeNotifier_->setEnabled(true);
}

void APIConnection::replySent() {
    // If the client already finished sending, nothing more can arrive, so the socket closes at
    // once. Otherwise the sending side is shut down, and further input is read and dropped until
    // the client closes or the linger deadline passes.
    if (peerDoneSending_) {
        closeSocket();
        return;
    }
    SocketPeer::shutdownSending(descriptor_);
    phase_ = Phase::lingering;
    deadline_.start(limits_.lingerTimeout);
    readNotifier_.setEnabled(true);
}

void APIConnection::deadlinePassed() {
    switch (phase_) {
        case Phase::reading:
            respond("408 Request Timeout", R"({"error":"request timeout"})");
            return;
        case Phase::handedOver:
            // In this phase the deadline only reports the timeout; the owner decides the answer.
            emit answerTimedOut();
            return;
        case Phase::writing:
        case Phase::lingering:
        case Phase::closed:
            closeSocket();
            return;
    }
}

// The client left before anything answered it: later replies go nowhere.
void APIConnection::giveUp() {
    // If a reply was already given, only the socket is closed; otherwise abandoned() and
    // answered() tell the owner that no reply is wanted.
    if (answered_) {
        closeSocket();
        return;
    }
    answered_ = true;
    emit abandoned();
    emit answered();
    closeSocket();
}

void APIConnection::stopWatching() {
    readNotifier_.setEnabled(false);
    if (writeNotifier_)
        writeNotifier_->setEnabled(false);
}

void APIConnection::closeSocket() {
    if (phase_ == Phase::closed)
        return;
    phase_ = Phase::closed;
    deadline_.stop();
    stopWatching();
    ::close(int(descriptor_));
    emit closed();
}

#include "moc_api_connection.cpp"
