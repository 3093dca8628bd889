#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <optional>

// Collects the bytes of one HTTP request as they arrive and tells when the
// request is complete: its head ends at the first blank line, and its body is
// as long as its Content-Length header says (no header means no body to wait
// for).
//
// A head whose framing could be read two ways is refused rather than guessed
// at: a Content-Length that is not plain digits or that disagrees with
// another one, a bare CR, a folded or nameless header line. No transfer coding
// is understood, so a request that declares one is refused as well.
class HTTPRequestFramer {
public:
    enum class State { incomplete, complete, tooLarge, malformed, unsupportedTransferCoding };

    struct HeaderInfo {
        qsizetype bodyStartOffset = 0;
        std::optional<qint64> contentLength;
        // Why the head is refused, when it is.
        std::optional<State> refusal;
    };

    explicit HTTPRequestFramer(qsizetype maxRequestSize);

    // Adds the next chunk and judges the whole so far. Once a verdict other
    // than incomplete is reached it stands, and later chunks are ignored.
    State append(QByteArrayView chunk);
    State state() const { return state_; }

    // The complete request, its body cut at Content-Length when the head has one.
    QByteArray request() const;

    // The head's end and what it says about the body, once the blank line is in `data`.
    static std::optional<HeaderInfo> findHeader(QByteArrayView data, qsizetype searchFrom = 0);

private:
    State judge();

    qsizetype maxRequestSize_;
    QByteArray data_;
    std::optional<HeaderInfo> header_;
    State state_ = State::incomplete;
};
