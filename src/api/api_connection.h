#pragma once

#include "api/api_server_limits.h"
#include "api/http_request_framer.h"

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <memory>

// One accepted TCP connection of the local API, driven by the main thread's
// event loop on a non-blocking socket. It reads one request, hands it over
// once complete, writes exactly one reply and closes; the first reply wins and
// every later one is dropped.
//
// After the reply the sending side is shut down and whatever the client still
// sends is drained for a moment, so a client that is still uploading reads
// our reply instead of a connection reset.
class APIConnection : public QObject {
    Q_OBJECT

public:
    APIConnection(qintptr descriptor, const APIServerLimits& limits, QObject* parent = nullptr);
    ~APIConnection() override;

    // Begins reading; the request must arrive within the arrival limit.
    void start();

    // Keeps a handed-over request open for the app's answer until `timeout`.
    void waitForAnswer(std::chrono::milliseconds timeout);

    void respond(QByteArrayView status, QByteArrayView body);
    bool isAnswered() const { return answered_; }

signals:
    void requestReceived(const QByteArray& request);
    // The reply is on its way (or the client is gone): nothing waits here any more.
    void answered();
    // The client went away while its request waited for the app; comes
    // before answered().
    void abandoned();
    // The wait set by waitForAnswer has run out without a reply.
    void answerTimedOut();
    void closed();

private:
    enum class Phase { reading, handedOver, writing, lingering, closed };

    void readAvailable();
    bool readOnce();
    void chunkArrived(QByteArrayView chunk);
    void peerFinished();
    void readFailed();
    void writePending();
    void waitUntilWritable();
    void replySent();
    void deadlinePassed();
    void giveUp();
    void stopWatching();
    void closeSocket();

    qintptr descriptor_;
    APIServerLimits limits_;
    HTTPRequestFramer framer_;
    QSocketNotifier readNotifier_;
    std::unique_ptr<QSocketNotifier> writeNotifier_;
    QTimer deadline_;
    QByteArray outgoing_;
    Phase phase_ = Phase::reading;
    bool answered_ = false;
    bool peerDoneSending_ = false;
};
