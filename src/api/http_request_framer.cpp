#include "api/http_request_framer.h"

#include "api/http_request.h"

#include <algorithm>
#include <limits>

namespace {

using State = HTTPRequestFramer::State;

QByteArrayView trimmedBlanks(QByteArrayView text) {
    while (!text.isEmpty() && (text.front() == ' ' || text.front() == '\t'))
        text = text.sliced(1);
    while (!text.isEmpty() && (text.back() == ' ' || text.back() == '\t'))
        text.chop(1);
    return text;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// The characters of a header name.
bool isTokenCharacter(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

bool isToken(QByteArrayView text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), isTokenCharacter);
}

// A CR or LF that is not part of a line end, or a NUL, lets two readers
// disagree on where a line ends.
bool hasStrayLineBreak(QByteArrayView line) {
    return line.contains('\r') || line.contains('\n') || line.contains('\0');
}

// Plain decimal digits fitting a signed 64-bit number: no sign, no base
// prefix, no blanks inside.
std::optional<qint64> decimalDigits(QByteArrayView text) {
    if (text.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        const int digit = c - '0';
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

// What the header lines say about the body.
struct BodyFraming {
    std::optional<qint64> contentLength;
    bool hasTransferCoding = false;
};

// Adds what one header line says; false when the line is refused.
bool readFieldLine(QByteArrayView line, BodyFraming& framing) {
    // Leading blanks fold the line into the one before (or follow the request
    // line), which readers take in different ways.
    if (line.isEmpty() || isBlank(line.front()) || hasStrayLineBreak(line))
        return false;
    const qsizetype colon = line.indexOf(':');
    if (colon < 0 || !isToken(line.first(colon)))
        return false;
    const QByteArrayView name = line.first(colon);
    if (name.compare("transfer-encoding", Qt::CaseInsensitive) == 0)
        framing.hasTransferCoding = true;
    if (name.compare("content-length", Qt::CaseInsensitive) != 0)
        return true;
    const std::optional<qint64> length = decimalDigits(trimmedBlanks(line.sliced(colon + 1)));
    if (!length || (framing.contentLength && framing.contentLength != length))
        return false;
    framing.contentLength = length;
    return true;
}

// The head without its blank line: the request line, then the header lines.
HTTPRequestFramer::HeaderInfo readHead(QByteArrayView head) {
    qsizetype end = head.indexOf(HTTPRequest::lineEnd);
    bool readable = !hasStrayLineBreak(end < 0 ? head : head.first(end));
    BodyFraming framing;
    while (readable && end >= 0) {
        head = head.sliced(end + HTTPRequest::lineEnd.size());
        end = head.indexOf(HTTPRequest::lineEnd);
        readable = readFieldLine(end < 0 ? head : head.first(end), framing);
    }
    HTTPRequestFramer::HeaderInfo info;
    if (!readable)
        info.refusal = State::malformed;
    else if (framing.hasTransferCoding)
        info.refusal = State::unsupportedTransferCoding;
    else
        info.contentLength = framing.contentLength;
    return info;
}

}  // namespace

HTTPRequestFramer::HTTPRequestFramer(qsizetype maxRequestSize) : maxRequestSize_(maxRequestSize) {
}

HTTPRequestFramer::State HTTPRequestFramer::append(QByteArrayView chunk) {
    if (state_ != State::incomplete)
        return state_;
    const qsizetype searchFrom = qMax<qsizetype>(0, data_.size() - (HTTPRequest::headEnd.size() - 1));
    data_.append(chunk);
    if (!header_) {
        header_ = findHeader(data_, searchFrom);
        // A declared body is received into one buffer, not regrown per read.
        if (header_ && header_->contentLength.value_or(0) > 0 && *header_->contentLength <= maxRequestSize_)
            data_.reserve(header_->bodyStartOffset + *header_->contentLength);
    }
    state_ = judge();
    return state_;
}

HTTPRequestFramer::State HTTPRequestFramer::judge() {
    if (data_.size() > maxRequestSize_)
        return State::tooLarge;
    if (!header_)
        return State::incomplete;
    if (header_->refusal)
        return *header_->refusal;
    const qint64 contentLength = header_->contentLength.value_or(0);
    // A declared body that cannot fit is refused before it is sent.
    if (contentLength > maxRequestSize_ - header_->bodyStartOffset)
        return State::tooLarge;
    return data_.size() - header_->bodyStartOffset >= contentLength ? State::complete : State::incomplete;
}

QByteArray HTTPRequestFramer::request() const {
    if (!header_ || !header_->contentLength)
        return data_;
    const qint64 size = qMin<qint64>(data_.size(), header_->bodyStartOffset + *header_->contentLength);
    return size == data_.size() ? data_ : data_.first(size);
}

std::optional<HTTPRequestFramer::HeaderInfo> HTTPRequestFramer::findHeader(QByteArrayView data, qsizetype searchFrom) {
    const qsizetype end = data.indexOf(HTTPRequest::headEnd, searchFrom);
    if (end < 0)
        return std::nullopt;
    HeaderInfo info = readHead(data.first(end));
    info.bodyStartOffset = end + HTTPRequest::headEnd.size();
    return info;
}
