/*
 * Checks HTTPRequest's parsing of raw request bytes and its loopback checks on Host and Origin
 * values. parse returns a variant that holds either an HTTPRequest or an HTTPRequest::Error, so
 * each table-driven case first asserts which alternative came back and only then reads fields from
 * it. The request-line cases fix how the line is split into method and path. The failure cases fix
 * which error each bad input maps to. The two loopback tables fix which host and origin strings
 * count as local.
 */
#include "api/http_request.h"

#include <gtest/gtest.h>

namespace {

TEST(HTTPRequestTest, RequestLine) {
    struct Case {
        QByteArray data;
        QString method;
        QString path;
    };
    // Fields are split on spaces only, and runs of spaces collapse. In the tab case the tab stays
    // inside the method, so the version lands in the path. Words after the version are ignored,
    // and a missing version or a missing CRLF still parses. Neither the method's letter case nor a
    // query string is changed.
    const Case cases[] = {
        {"GET /health HTTP/1.1\r\n\r\n", "GET", "/health"},
        {"GET /health\r\n\r\n", "GET", "/health"},
        {"POST   /chat   HTTP/1.1 trailing words\r\nHost: localhost\r\n\r\n{}", "POST", "/chat"},
        {"GET /health?x=1 HTTP/1.1\r\n\r\n", "GET", "/health?x=1"},
        {"GET\t/health HTTP/1.1\r\n\r\n", "GET\t/health", "HTTP/1.1"},
        {"get /health", "get", "/health"},
    };
    for (const Case& c : cases) {
        const auto parsed = HTTPRequest::parse(c.data);
        // The raw input is streamed with a failure so the log names the case that broke, and
        // ASSERT stops the loop before std::get could throw on the wrong alternative.
        ASSERT_TRUE(std::holds_alternative<HTTPRequest>(parsed)) << c.data.constData();
        EXPECT_EQ(std::get<HTTPRequest>(parsed).method, c.method);
        EXPECT_EQ(std::get<HTTPRequest>(parsed).path, c.path);
    }
}

TEST(HTTPRequestTest, Failures) {
    struct Case {
        QByteArray data;
        HTTPRequest::Error error;
    };
    // A line with fewer than two fields, or one that only appears after the blank line, gives
    // malformedRequestLine. The last three cases have a well-shaped request line and give
    // invalidRequest because of the bytes in their path or body.
    const Case cases[] = {
        {"GET\r\n\r\n", HTTPRequest::Error::malformedRequestLine},
        {"   \r\n\r\n", HTTPRequest::Error::malformedRequestLine},
        {"\r\n\r\nGET /health", HTTPRequest::Error::malformedRequestLine},
        {"GET /h\xc3\x28 HTTP/1.1\r\n\r\n", HTTPRequest::Error::invalidRequest},
        {"POST /overlay\r\n\r\n{\"message\":\"\xed\xa0\x80\"}", HTTPRequest::Error::invalidRequest},
        {"GET /health\r\n\r\n\xc0\xaf", HTTPRequest::Error::invalidRequest},
    };
    for (const Case& c : cases) {
        const auto parsed = HTTPRequest::parse(c.data);
        // The input is printed as hex because these cases hold raw bytes that would not print
        // usefully as text.
        ASSERT_TRUE(std::holds_alternative<HTTPRequest::Error>(parsed)) << c.data.toHex().constData();
        EXPECT_EQ(std::get<HTTPRequest::Error>(parsed), c.error) << c.data.toHex().constData();
    }
}

TEST(HTTPRequestTest, HeadersAndBody) {
    // Header names match in any letter case and values are trimmed of surrounding spaces. Every
    // Host header is kept, in order, rather than only the last one. The body is everything after
    // the first blank line, even when it holds CRLF pairs of its own.
    const auto parsed = HTTPRequest::parse(
        "POST /overlay HTTP/1.1\r\nhost:  localhost:47037 \r\nORIGIN: http://x\r\n"
        "X-Other: 1\r\nHost: evil.example\r\n\r\n{\"message\":\"a\r\n\r\nb\"}");
    ASSERT_TRUE(std::holds_alternative<HTTPRequest>(parsed));
    const auto& request = std::get<HTTPRequest>(parsed);
    EXPECT_EQ(request.hosts, (QList<QByteArray>{"localhost:47037", "evil.example"}));
    EXPECT_EQ(request.origins, QList<QByteArray>{"http://x"});
    EXPECT_EQ(request.body, "{\"message\":\"a\r\n\r\nb\"}");
}

TEST(HTTPRequestTest, LoopbackHosts) {
    struct Case {
        const char* host;
        bool loopback;
    };
    const Case cases[] = {
        {"127.0.0.1", true},
        {"127.0.0.1:47037", true},
        {"localhost", true},
        {"LocalHost:80", true},
        {"[::1]", true},
        {"[::1]:47037", true},
        {"", false},
        {"evil.example", false},
        {"localhost.evil.example", false},
        {"127.0.0.1.nip.io", false},
        {"localhost:", false},
        {"localhost:80:80", false},
        {"localhost:http", false},
        {"[::1]junk", false},
        {"[::2]", false},
        {"127.0.0.2", false},
        {"localhost.", false},
        {"0.0.0.0", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HTTPRequest::isLoopbackHost(c.host), c.loopback) << c.host;
}

TEST(HTTPRequestTest, LoopbackOrigins) {
    struct Case {
        const char* origin;
        bool loopback;
    };
    // An origin counts only with an http or https scheme, matched in any letter case, and a
    // loopback host with an optional port. The opaque null origin, other schemes, userinfo that
    // puts the real host after the @, an empty host and a bare host without a scheme are refused.
    const Case cases[] = {
        {"http://localhost", true},
        {"http://localhost:3000", true},
        {"https://127.0.0.1:8443", true},
        {"HTTP://[::1]:8080", true},
        {"null", false},
        {"http://evil.example", false},
        {"http://localhost.evil.example", false},
        {"file://", false},
        {"ftp://localhost", false},
        {"http://localhost@evil.example", false},
        {"http://", false},
        {"localhost", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HTTPRequest::isLoopbackOrigin(c.origin), c.loopback) << c.origin;
}

}  // namespace
