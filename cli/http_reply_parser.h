#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Reads one HTTP/1.x reply from the bytes of a connection: the status line,
// the headers, and the body by Content-Length or up to the end of the
// connection. Throws TransportError on a reply it cannot use.
class HttpReplyParser {
public:
    // Takes more bytes; true once the reply is complete.
    bool feed(std::string_view bytes);

    // The peer closed the connection; the reply must now be complete.
    void finish();

    int statusCode() const { return statusCode_; }
    const std::string& body() const { return body_; }

private:
    void checkStatusLine();
    bool parseHead();
    void parseStatusLine(std::string_view line);
    void parseHeader(std::string_view line);
    bool bodyComplete();

    std::string head_;
    std::string body_;
    bool headDone_ = false;
    int statusCode_ = 0;
    std::optional<std::size_t> contentLength_;
};
