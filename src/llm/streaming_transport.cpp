/*
 * Posts a request and hands back the reply body as a channel of byte chunks, plus the HTTP status.
 * performStreamingRequest attaches a StreamingTransfer to the reply and then awaits a one-shot.
 * The transfer fulfils that one-shot with the status once it is known, or with 0 when the reply
 * ends first. It pushes readable bytes into the channel and closes the channel when the reply
 * finishes. It aborts the reply when the consumer goes away or the whole-transfer timer fires.
 */
#include "llm/streaming_transport.h"

#include "core/one_shot.h"
#include "llm/llm_client_error.h"
#include "llm/llm_http.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

namespace {

// Wires one reply to the body channel. Owned by the reply; lives until the
// transfer ends.
class StreamingTransfer : public QObject {
public:
    // Parented to the reply, so the deleteLater in complete also removes this object and its
    // timer.
    StreamingTransfer(QNetworkReply* reply, ChannelSender<QByteArray> sender, OneShot<int> head,
                      std::chrono::milliseconds limit)
        : QObject(reply), reply_(reply), sender_(std::move(sender)), head_(std::move(head)) {
        connect(reply, &QNetworkReply::metaDataChanged, this, &StreamingTransfer::recordHead);
        connect(reply, &QNetworkReply::readyRead, this, &StreamingTransfer::forwardBytes);
        connect(reply, &QNetworkReply::finished, this, &StreamingTransfer::complete);
        // The handle is kept in a member so that complete can drop it, and a finished reply is
        // then not aborted.
        abortOnConsumerGone_ = sender_.consumerGone().onCancel([reply = QPointer<QNetworkReply>(reply)] {
            if (reply)
                reply->abort();
        });
        auto* timer = new QTimer(this);
        timer->setSingleShot(true);
        // Caps the whole transfer, apart from the inactivity timeout. An abort still leads to
        // finished, and so to complete.
        connect(timer, &QTimer::timeout, reply, &QNetworkReply::abort);
        timer->start(limit);
    }

private:
    void recordHead() {
        const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid())
            head_.fulfil(status.toInt());
    }

    void forwardBytes() {
        recordHead();
        // After an abort the reply may be closed, and nothing is read.
        if (!reply_->isOpen())
            return;
        const QByteArray bytes = reply_->readAll();
        if (!bytes.isEmpty())
            sender_.send(bytes);
    }

    void complete() {
        forwardBytes();
        // A status of 0 means the reply ended without one, which performStreamingRequest reports
        // as a network error.
        head_.fulfil(0);
        abortOnConsumerGone_ = CancelCallback();
        sender_.close();
        reply_->deleteLater();
    }

    QNetworkReply* reply_;
    ChannelSender<QByteArray> sender_;
    OneShot<int> head_;
    CancelCallback abortOnConsumerGone_;
};

void startTransfer(QNetworkReply* reply, const Channel<QByteArray>& body, const OneShot<int>& head,
                   std::chrono::milliseconds limit) {
    new StreamingTransfer(reply, body.sender(), head, limit);
}

}  // namespace

QCoro::Task<StreamingTransport::Response> StreamingTransport::performStreamingRequest(QNetworkRequest request,
                                                                                      QByteArray body, Limits limits,
                                                                                      LLMClientError::Service service) {
    Response response;
    OneShot<int> head;
    // Qt's transfer timeout, in milliseconds, aborts the reply after that long with no data.
    request.setTransferTimeout(int(limits.inactivity.count()));
    QNetworkReply* reply = LLMHttp::networkAccessManager()->post(request, body);
    startTransfer(reply, response.body, head, limits.wholeTransfer);
    // Waits only for the status, not for the body, which the caller then reads from the channel.
    response.status = co_await head;
    if (response.status == 0)
        throw LLMClientError::networkError(service, QStringLiteral("No HTTP response received"));
    co_return response;
}

QCoro::Task<QString> StreamingTransport::Response::errorText() {
    QString text;
    // Reads the body to its end. A chunk that does not round-trip through UTF-8, such as one
    // ending mid-character, is dropped whole.
    while (auto chunk = co_await body.next()) {
        const QString piece = QString::fromUtf8(*chunk);
        if (piece.toUtf8() == *chunk)
            text += piece;
    }
    co_return text;
}
