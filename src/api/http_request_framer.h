#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <optional>

// Collects the bytes of one HTTP request as they arrive and tells when the
// request is complete: its head ends at the first blank line, and its body is
// as long as a usable Content-Length header says (no header means no body to
// wait for).
class HTTPRequestFramer {
public:
    struct HeaderInfo {
        qsizetype bodyStartOffset = 0;
        qint64 contentLength = 0;
        bool hasContentLength = false;
    };

    enum class State { incomplete, complete, tooLarge };

    explicit HTTPRequestFramer(qsizetype maxRequestSize);

    // Adds the next chunk and judges the whole so far. Once complete or too
    // large the verdict stands, and later chunks are ignored.
    State append(QByteArrayView chunk);
    State state() const { return state_; }

    // The complete request, its body cut at Content-Length when the head has
    // a usable one.
    QByteArray request() const;

    // The head's end and its Content-Length, once the blank line is in `data`.
    static std::optional<HeaderInfo> findHeader(QByteArrayView data, qsizetype searchFrom = 0);
    static std::optional<qint64> contentLength(QByteArrayView head);

private:
    State judge();

    qsizetype maxRequestSize_;
    QByteArray data_;
    std::optional<HeaderInfo> header_;
    State state_ = State::incomplete;
};
