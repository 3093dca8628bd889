#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>

// The listening socket of the local API on 127.0.0.1. It hands each accepted
// connection over as a plain non-blocking descriptor, so the connection can be
// driven without QTcpSocket, which cannot half-close and drops a pending reply
// when the client finishes sending.
//
// It accepts only while the server has room. A paused listener leaves new
// clients in the kernel's queue, where they hold none of our descriptors and
// are taken in order once accepting resumes, instead of being accepted only
// to be closed unanswered, which the client sees as a reset.
class APIListener : public QObject {
    Q_OBJECT

public:
    explicit APIListener(QObject* parent = nullptr);
    ~APIListener() override;

    // Listens at `port` (0 picks a free one) with room for `backlog` clients
    // in the kernel's queue. Returns the error's description on failure.
    std::optional<QString> listen(quint16 port, int backlog);
    quint16 port() const { return port_; }
    bool isListening() const { return descriptor_ >= 0; }

    // Takes effect at once, even between two connections of one wake-up.
    void setAccepting(bool accepting);

signals:
    void accepted(qintptr descriptor);

private:
    void acceptPending();
    void updateNotifier();

    int descriptor_ = -1;
    quint16 port_ = 0;
    bool accepting_ = true;
    std::unique_ptr<QSocketNotifier> notifier_;
    // Out of descriptors, the queued client cannot be taken yet; try again
    // later rather than spin on a socket that stays readable.
    QTimer retry_;
};
