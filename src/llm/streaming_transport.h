#pragma once

#include "core/channel.h"

#include <QByteArray>
#include <QNetworkRequest>

#include <qcoro/qcorotask.h>

#include <chrono>

// One streamed HTTP exchange: the status as soon as the response head
// arrives, then the body's chunks as they come. Dropping the body channel
// aborts the transfer, so nothing more is paid for once nobody reads.
class StreamingTransport {
public:
    struct Response {
        int status = 0;
        Channel<QByteArray> body;
    };

    // Throws AnthropicClientError::networkError("No HTTP response received")
    // when no head arrives. A transfer that breaks off later just ends the body.
    static QCoro::Task<Response> performStreamingRequest(QNetworkRequest request, QByteArray body,
                                                         std::chrono::milliseconds wholeTransferLimit);
};
