/*
 * Parses one HTTP/1.x reply incrementally as chunks arrive. Until the blank line that ends the
 * headers shows up, feed gathers bytes in head_ and checks the status line as soon as its bytes
 * appear. parseHead then reads the header lines, of which only Content-Length matters, and moves
 * any bytes past the head into body_; later feeds append straight to body_. bodyComplete judges
 * completion by Content-Length. Without that header the reply ends only when the caller reports
 * the close through finish, which checks that enough arrived. Every failure throws TransportError.
 */
#include "http_reply_parser.h"

#include <algorithm>
#include <charconv>

#include "transport_error.h"

namespace {

constexpr std::string_view kHttpPrefix = "HTTP/";
// Far above any reply of the app; stops a runaway peer from filling memory.
constexpr std::size_t kMaxReplyBytes = 64 * 1024 * 1024;
// Checked only after a feed still leaves the head incomplete, so head_ can pass this size by at
// most one chunk before the error.
constexpr std::size_t kMaxHeadBytes = 64 * 1024;

// The description may stay empty; notHttp failures pass none.
[[noreturn]] void fail(TransportError::Kind kind, std::string description = {}) {
    throw TransportError{kind, std::move(description)};
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Lowercases ASCII letters only; other bytes must match exactly.
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// End of the blank line that closes the head, accepting bare line feeds.
std::optional<std::size_t> headEnd(std::string_view head) {
    const auto crlf = head.find("\r\n\r\n");
    const auto lf = head.find("\n\n");
    if (crlf == std::string_view::npos && lf == std::string_view::npos) {
        return std::nullopt;
    }
    // When both separators appear, the earlier one wins. A CRLF head whose body later contains
    // "\n\n" still ends at its "\r\n\r\n".
    if (lf == std::string_view::npos || (crlf != std::string_view::npos && crlf < lf)) {
        return crlf + 4;
    }
    return lf + 2;
}

}  // namespace

bool HttpReplyParser::feed(std::string_view bytes) {
    // Once the head is done, every chunk goes to the body, bounded in total by kMaxReplyBytes.
    if (headDone_) {
        if (body_.size() + bytes.size() > kMaxReplyBytes) {
            fail(TransportError::Kind::network, "reply too large");
        }
        body_.append(bytes);
        return bodyComplete();
    }
    // The status line is rechecked on every feed until it has been parsed.
    head_.append(bytes);
    checkStatusLine();
    if (!parseHead()) {
        // The size limit applies only while the head is still incomplete, so a head that completes
        // in this same chunk is accepted.
        if (head_.size() > kMaxHeadBytes) {
            fail(TransportError::Kind::network, "reply headers too large");
        }
        return false;
    }
    // The chunk that completed the head may already hold the whole body, as with a small reply
    // that arrives in one read.
    return bodyComplete();
}

void HttpReplyParser::finish() {
    // Checks run in order. No bytes at all is a network error. Bytes without a parsed status line,
    // such as "HTTP/1" followed by a close, are notHttp. Then a missing head end is reported, and
    // last a short body. Without Content-Length, any body length counts as complete.
    if (head_.empty()) {
        fail(TransportError::Kind::network, "connection closed without a reply");
    }
    if (statusCode_ == 0) {
        fail(TransportError::Kind::notHttp);
    }
    if (!headDone_) {
        fail(TransportError::Kind::network, "connection closed before the reply headers were complete");
    }
    if (contentLength_ && body_.size() < *contentLength_) {
        fail(TransportError::Kind::network, "connection closed before the reply body was complete");
    }
}

// Rejects a peer that speaks something else as soon as its first bytes show
// it, instead of waiting for it to close or time out.
void HttpReplyParser::checkStatusLine() {
    // Once a status code has been parsed, later feeds skip this check.
    if (statusCode_ != 0) {
        return;
    }
    // Compares only as many bytes as have arrived, so "HT" passes for now but "XY" fails at once.
    const std::size_t compared = std::min(head_.size(), kHttpPrefix.size());
    if (std::string_view(head_).substr(0, compared) != kHttpPrefix.substr(0, compared)) {
        fail(TransportError::Kind::notHttp);
    }
    // statusCode_ stays 0 until the first newline arrives; parseStatusLine either sets it to a
    // non-zero value or throws.
    const auto lineEnd = head_.find('\n');
    if (lineEnd != std::string::npos) {
        parseStatusLine(std::string_view(head_).substr(0, lineEnd));
    }
}

bool HttpReplyParser::parseHead() {
    const auto end = headEnd(head_);
    if (!end) {
        return false;
    }
    std::string_view lines = std::string_view(head_).substr(0, *end);
    // Skips the status line; what remains are the header lines, ending with the blank line.
    lines.remove_prefix(lines.find('\n') + 1);
    while (!lines.empty()) {
        const auto lineEnd = lines.find('\n');
        // Blank lines trim to empty, and parseHeader ignores them because they have no colon.
        parseHeader(trimmed(lines.substr(0, lineEnd)));
        // The slice always ends in '\n', so every find succeeds and the loop consumes the slice
        // exactly.
        lines.remove_prefix(lineEnd + 1);
    }
    // Bytes that arrived after the head are the start of the body.
    body_ = head_.substr(*end);
    head_.resize(*end);
    headDone_ = true;
    return true;
}

// "HTTP/<digit>.<digit> <three digits>", then an optional reason phrase.
void HttpReplyParser::parseStatusLine(std::string_view line) {
    line = trimmed(line);
    // For "HTTP/1.1 200 OK": [5] is '1', [6] is '.', [7] is '1', [8] is a space, [9..11] are
    // "200", and [12] is a space. The "HTTP/" prefix was already checked byte by byte.
    const bool wellFormed = line.size() >= 12 && isDigit(line[5]) && line[6] == '.' && isDigit(line[7]) &&
                            line[8] == ' ' && isDigit(line[9]) && isDigit(line[10]) && isDigit(line[11]) &&
                            (line.size() == 12 || line[12] == ' ');
    // A status beginning with 0, such as "099", is rejected.
    if (!wellFormed || line[9] == '0') {
        fail(TransportError::Kind::notHttp);
    }
    // "404" gives 4*100 + 0*10 + 4 = 404.
    statusCode_ = (line[9] - '0') * 100 + (line[10] - '0') * 10 + (line[11] - '0');
}

void HttpReplyParser::parseHeader(std::string_view line) {
    const auto colon = line.find(':');
    // Every header except Content-Length is ignored; its name is trimmed and compared
    // case-insensitively.
    if (colon == std::string_view::npos || !equalsIgnoringCase(trimmed(line.substr(0, colon)), "content-length")) {
        return;
    }
    const std::string_view value = trimmed(line.substr(colon + 1));
    std::size_t length = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
    // Rejects an empty value, a sign, trailing text such as "12abc", a value too large for size_t,
    // and any length above kMaxReplyBytes.
    const bool valid =
        error == std::errc() && end == value.data() + value.size() && !value.empty() && length <= kMaxReplyBytes;
    // A repeated Content-Length is accepted only when it carries the same value.
    if (!valid || (contentLength_ && *contentLength_ != length)) {
        fail(TransportError::Kind::network, "reply has an invalid Content-Length");
    }
    contentLength_ = length;
}

// Bytes past the announced length are not part of this reply.
bool HttpReplyParser::bodyComplete() {
    // Without a length, the reply can end only through finish.
    if (!contentLength_) {
        return false;
    }
    // With Content-Length 5 and body "helloXX", the body is cut to "hello".
    if (body_.size() > *contentLength_) {
        body_.resize(*contentLength_);
    }
    return body_.size() == *contentLength_;
}
