#include "api/http_request_framer.h"

#include <QList>

#include <limits>

namespace {

constexpr QByteArrayView headEnd("\r\n\r\n");

QByteArrayView trimmedBlanks(QByteArrayView text) {
    while (!text.isEmpty() && (text.front() == ' ' || text.front() == '\t'))
        text = text.sliced(1);
    while (!text.isEmpty() && (text.back() == ' ' || text.back() == '\t'))
        text.chop(1);
    return text;
}

// Digits with one optional sign, fitting a signed 64-bit number.
std::optional<qint64> decimalInteger(QByteArrayView text) {
    bool negative = false;
    if (!text.isEmpty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text = text.sliced(1);
    }
    if (text.isEmpty())
        return std::nullopt;
    quint64 magnitude = 0;
    const quint64 limit =
        negative ? quint64(std::numeric_limits<qint64>::max()) + 1 : quint64(std::numeric_limits<qint64>::max());
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        const quint64 digit = quint64(c - '0');
        if (magnitude > (limit - digit) / 10)
            return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }
    if (negative)
        return magnitude == limit ? std::numeric_limits<qint64>::min() : -qint64(magnitude);
    return qint64(magnitude);
}

// "Name: value" split at the first colon; empty pieces do not count, so a
// line without a name or without a value gives fewer than two pieces.
std::optional<qint64> contentLengthOfLine(QByteArrayView line) {
    while (!line.isEmpty() && line.front() == ':')
        line = line.sliced(1);
    const qsizetype colon = line.indexOf(':');
    if (colon < 0)
        return std::nullopt;
    QByteArrayView value = line.sliced(colon + 1);
    if (value.isEmpty())
        return std::nullopt;
    if (line.first(colon).toByteArray().toLower() != "content-length")
        return std::nullopt;
    return decimalInteger(trimmedBlanks(value));
}

}  // namespace

HTTPRequestFramer::HTTPRequestFramer(qsizetype maxRequestSize) : maxRequestSize_(maxRequestSize) {
}

HTTPRequestFramer::State HTTPRequestFramer::append(QByteArrayView chunk) {
    if (state_ != State::incomplete)
        return state_;
    const qsizetype searchFrom = qMax<qsizetype>(0, data_.size() - (headEnd.size() - 1));
    data_.append(chunk);
    if (!header_) {
        header_ = findHeader(data_, searchFrom);
        // A declared body is received into one buffer, not regrown per read.
        if (header_ && header_->contentLength > 0 && header_->contentLength <= maxRequestSize_)
            data_.reserve(header_->bodyStartOffset + header_->contentLength);
    }
    state_ = judge();
    return state_;
}

HTTPRequestFramer::State HTTPRequestFramer::judge() {
    if (data_.size() > maxRequestSize_)
        return State::tooLarge;
    if (!header_)
        return State::incomplete;
    // A declared body that cannot fit is refused before it is sent.
    if (header_->contentLength > 0 && header_->contentLength > maxRequestSize_ - header_->bodyStartOffset)
        return State::tooLarge;
    return data_.size() - header_->bodyStartOffset >= header_->contentLength ? State::complete : State::incomplete;
}

QByteArray HTTPRequestFramer::request() const {
    if (!header_ || !header_->hasContentLength)
        return data_;
    const qint64 size = qMin<qint64>(data_.size(), header_->bodyStartOffset + qMax<qint64>(0, header_->contentLength));
    return size == data_.size() ? data_ : data_.first(size);
}

std::optional<HTTPRequestFramer::HeaderInfo> HTTPRequestFramer::findHeader(QByteArrayView data, qsizetype searchFrom) {
    const qsizetype end = data.indexOf(headEnd, searchFrom);
    if (end < 0)
        return std::nullopt;
    HeaderInfo info;
    info.bodyStartOffset = end + headEnd.size();
    if (const auto length = contentLength(data.first(end))) {
        info.contentLength = *length;
        info.hasContentLength = true;
    }
    return info;
}

std::optional<qint64> HTTPRequestFramer::contentLength(QByteArrayView head) {
    if (!head.isValidUtf8())
        return std::nullopt;
    while (true) {
        const qsizetype lineEnd = head.indexOf(QByteArrayView("\r\n"));
        if (const auto length = contentLengthOfLine(lineEnd < 0 ? head : head.first(lineEnd)))
            return length;
        if (lineEnd < 0)
            return std::nullopt;
        head = head.sliced(lineEnd + 2);
    }
}
