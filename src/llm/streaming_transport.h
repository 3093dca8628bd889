#pragma once

#include "core/channel.h"
#include "llm/llm_client_error.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>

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

        // The whole body of a failed reply, for its error message; pieces
        // that are not valid UTF-8 are left out.
        QCoro::Task<QString> errorText();
    };

    // How long a transfer may stay silent, and how long it may take in all.
    // A model running on a CPU may think for minutes before its first token,
    // and then write for many more.
    struct Limits {
        std::chrono::milliseconds inactivity = std::chrono::minutes(5);
        std::chrono::milliseconds wholeTransfer = std::chrono::minutes(30);
        bool operator==(const Limits&) const = default;
    };

    // Throws LLMClientError::networkError("No HTTP response received")
    // of `service` when no head arrives. A transfer that breaks off later,
    // also at one of the limits, just ends the body.
    static QCoro::Task<Response> performStreamingRequest(QNetworkRequest request, QByteArray body, Limits limits,
                                                         LLMClientError::Service service);
};
