/*
 * Tests HTTPRequestFramer, which collects the bytes passed to append up to the limit given to its
 * constructor and returns a State after each call: incomplete, complete, malformed,
 * unsupportedTransferCoding or tooLarge. A head ends only at CRLF CRLF. When complete, request()
 * returns the head plus exactly Content-Length body bytes, or whatever came with the head when no
 * length is given. Any Transfer-Encoding is refused. Ambiguous head syntax and unclear lengths are
 * malformed. Once reached, a verdict does not change with further appends.
 */
#include "api/http_request_framer.h"

#include <gtest/gtest.h>

namespace {

using State = HTTPRequestFramer::State;

// Feeds the chunks one by one and returns the state after each.
std::vector<State> feed(HTTPRequestFramer& framer, const std::vector<QByteArray>& chunks) {
    std::vector<State> states;
    for (const QByteArray& chunk : chunks)
        states.push_back(framer.append(chunk));
    return states;
}

TEST(HTTPRequestFramerTest, BodyInSmallReadsCompletesAtContentLength) {
    HTTPRequestFramer framer(1024);
    // The blank line is split off the header line and the 7-byte body {"a":1} arrives in three
    // reads. Only the read that completes the body turns the state to complete.
    const auto states = feed(framer, {"POST /chat HTTP/1.1\r\nContent-Length: 7\r\n", "\r\n{\"a\"", ":", "1}"});
    EXPECT_EQ(states, (std::vector{State::incomplete, State::incomplete, State::incomplete, State::complete}));
    EXPECT_EQ(framer.request(), "POST /chat HTTP/1.1\r\nContent-Length: 7\r\n\r\n{\"a\":1}");
}

TEST(HTTPRequestFramerTest, BlankLineSplitAcrossReadsIsFound) {
    HTTPRequestFramer framer(1024);
    // The CR LF CR LF that ends the head is spread over three reads and is still recognized.
    const auto states = feed(framer, {"GET /health HTTP/1.1\r", "\n\r", "\n"});
    EXPECT_EQ(states, (std::vector{State::incomplete, State::incomplete, State::complete}));
}

TEST(HTTPRequestFramerTest, ContentLengthHeaderForms) {
    struct Case {
        const char* head;
        State state;
        QByteArray request;
    };
    // Twenty bytes, which is more than any accepted length in the table, so complete cases show
    // the extra bytes being cut. With no real Content-Length header (X-Content-Length), the whole
    // body is kept.
    const QByteArray body = "0123456789abcdefghij";
    // Header names match in any case, and tabs or spaces around the value are ignored. Repeated
    // headers are accepted only when they agree as numbers, so "04" and "4" pass. Differing or bad
    // repeats, lists, signs, hex, inner spaces, empty values, non-ASCII bytes and values beyond a
    // signed 64-bit size are malformed.
    const Case cases[] = {
        {"content-LENGTH: 12", State::complete, "0123456789ab"},
        {"Content-Length:\t 7 \t", State::complete, "0123456"},
        {"Content-Length: 0", State::complete, ""},
        {"Content-Length: 4\r\nContent-Length: 4", State::complete, "0123"},
        {"Content-Length: 04\r\ncontent-length: 4", State::complete, "0123"},
        {"X-Content-Length: 4", State::complete, body},
        {"Content-Length: 4\r\nContent-Length: 9", State::malformed, {}},
        {"Content-Length: 9\r\nContent-Length: 4", State::malformed, {}},
        {"Content-Length: 4\r\nContent-Length: x", State::malformed, {}},
        {"Content-Length: 4, 4", State::malformed, {}},
        {"Content-Length: +18", State::malformed, {}},
        {"Content-Length: -5", State::malformed, {}},
        {"Content-Length: 0x10", State::malformed, {}},
        {"Content-Length: twelve", State::malformed, {}},
        {"Content-Length: 1 2", State::malformed, {}},
        {"Content-Length:", State::malformed, {}},
        {"Content-Length: 4\xff", State::malformed, {}},
        // 2^63 and 2^64 + 1 fit no length we could hold.
        {"Content-Length: 9223372036854775808", State::malformed, {}},
        {"Content-Length: 18446744073709551617", State::malformed, {}},
        {"Content-Length: 99999999999999999999", State::malformed, {}},
    };
    for (const Case& c : cases) {
        HTTPRequestFramer framer(1024);
        const QByteArray head = QByteArray("POST / HTTP/1.1\r\n") + c.head + "\r\n\r\n";
        EXPECT_EQ(framer.append(head + body), c.state) << c.head;
        if (c.state == State::complete) {
            EXPECT_EQ(framer.request(), head + c.request) << c.head;
        }
    }
}

TEST(HTTPRequestFramerTest, HeadsThatReadersCouldTakeTwoWaysAreRefused) {
    struct Case {
        const char* name;
        QByteArray head;
        State state;
    };
    const Case cases[] = {
        {"plain head", "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: */*", State::complete},
        {"request line only", "GET /health", State::complete},
        {"chunked", "POST /overlay HTTP/1.1\r\nTransfer-Encoding: chunked", State::unsupportedTransferCoding},
        {"any transfer coding, any case", "POST /x HTTP/1.1\r\ntransfer-ENCODING: gzip",
         State::unsupportedTransferCoding},
        {"transfer coding beside a length", "POST /x HTTP/1.1\r\nContent-Length: 3\r\nTransfer-Encoding: chunked",
         State::unsupportedTransferCoding},
        {"bare CR in a value", "POST /x HTTP/1.1\r\nX-A: 1\rContent-Length: 3", State::malformed},
        {"bare CR in the request line", "GET /health\rX HTTP/1.1", State::malformed},
        {"bare CR ending the last line", "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r", State::malformed},
        {"bare LF inside the head", "POST /x HTTP/1.1\r\nX-A: 1\nContent-Length: 3", State::malformed},
        {"NUL in a value", QByteArray("GET / HTTP/1.1\r\nHost: a") + '\0' + "b", State::malformed},
        {"obs-fold with a space", "GET / HTTP/1.1\r\nX-A: 1\r\n 2", State::malformed},
        {"obs-fold with a tab", "GET / HTTP/1.1\r\nX-A: 1\r\n\tContent-Length: 3", State::malformed},
        {"blank after the request line", "GET / HTTP/1.1\r\n Host: 127.0.0.1", State::malformed},
        {"blank before the colon", "POST / HTTP/1.1\r\nContent-Length : 3", State::malformed},
        {"line without a colon", "GET / HTTP/1.1\r\nHost 127.0.0.1", State::malformed},
        {"line without a name", "GET / HTTP/1.1\r\n: 3", State::malformed},
        {"name with a separator", "GET / HTTP/1.1\r\nX(a): 3", State::malformed},
    };
    for (const Case& c : cases) {
        HTTPRequestFramer framer(1024);
        // Each head gets its blank line plus three body bytes. The second append checks that the
        // first verdict, complete or a refusal, stays the same.
        EXPECT_EQ(framer.append(c.head + "\r\n\r\nabc"), c.state) << c.name;
        // The verdict stands, however the rest of the bytes come.
        EXPECT_EQ(framer.append("\r\n\r\n"), c.state) << c.name;
    }
}

TEST(HTTPRequestFramerTest, RefusalIsReachedWhateverTheReads) {
    const QByteArray request = "POST /overlay HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n5\r\n{\"a\"}\r\n0\r\n\r\n";
    // Chunk sizes 1 to 8 split the Transfer-Encoding header and the blank line at many different
    // offsets, so refusal cannot depend on where a read ends.
    for (qsizetype chunk = 1; chunk <= 8; ++chunk) {
        HTTPRequestFramer framer(1024);
        for (qsizetype offset = 0; offset < request.size(); offset += chunk)
            framer.append(QByteArrayView(request).sliced(offset, qMin(chunk, request.size() - offset)));
        // The results of append are ignored inside the loop, so the final state is read through
        // state().
        EXPECT_EQ(framer.state(), State::unsupportedTransferCoding) << chunk;
    }
}

TEST(HTTPRequestFramerTest, CompletenessAndBody) {
    struct Case {
        const char* name;
        QByteArray data;
        State state;
        QByteArray request;
    };
    // Without Content-Length, a head is complete at its blank line and any bytes already received
    // stay in the request. LF LF alone never ends a head, so that case stays incomplete.
    const Case cases[] = {
        {"no length: complete at the blank line, body is what came with it", "GET /listen\r\n\r\nextra",
         State::complete, "GET /listen\r\n\r\nextra"},
        {"bytes past the length are cut", "POST /overlay\r\nContent-Length: 2\r\n\r\n{}garbage", State::complete,
         "POST /overlay\r\nContent-Length: 2\r\n\r\n{}"},
        {"bare line feeds never end the head", "GET /health HTTP/1.1\n\n", State::incomplete, {}},
        {"body shorter than declared", "POST /x\r\nContent-Length: 5\r\n\r\nabc", State::incomplete, {}},
    };
    for (const Case& c : cases) {
        HTTPRequestFramer framer(1024);
        EXPECT_EQ(framer.append(c.data), c.state) << c.name;
        if (c.state == State::complete) {
            EXPECT_EQ(framer.request(), c.request) << c.name;
        }
    }
}

// The limit is 64 bytes and the head "POST /x\r\n\r\n" is 11. Eleven plus 53 is exactly 64 and
// completes, while 54 extra bytes give 65 and are tooLarge. A 31-byte head declaring 60 needs 91
// and is refused at once, before any body arrives. Declaring 33 needs exactly 64 and waits as
// incomplete.
TEST(HTTPRequestFramerTest, SizeLimit) {
    const QByteArray head = "POST /x\r\n\r\n";
    struct Case {
        const char* name;
        QByteArray data;
        State state;
    };
    const Case cases[] = {
        {"exactly the limit", head + QByteArray(64 - head.size(), 'a'), State::complete},
        {"one byte over, even though complete", head + QByteArray(65 - head.size(), 'a'), State::tooLarge},
        {"head without its end over the limit", "GET /" + QByteArray(80, 'a'), State::tooLarge},
        {"declared body that cannot fit, before it arrives", "POST /x\r\nContent-Length: 60\r\n\r\n", State::tooLarge},
        {"declared length near the 64-bit maximum", "POST /x\r\nContent-Length: 9223372036854775807\r\n\r\n",
         State::tooLarge},
        {"declared body that just fits", "POST /x\r\nContent-Length: 33\r\n\r\n", State::incomplete},
    };
    for (const Case& c : cases) {
        HTTPRequestFramer framer(64);
        EXPECT_EQ(framer.append(c.data), c.state) << c.name;
    }
}

TEST(HTTPRequestFramerTest, VerdictStandsAfterCompletion) {
    HTTPRequestFramer framer(1024);
    ASSERT_EQ(framer.append("GET /health\r\n\r\n"), State::complete);
    // 2048 more bytes, twice the limit, arrive after completion. They neither turn the state to
    // tooLarge nor change the stored request.
    EXPECT_EQ(framer.append(QByteArray(2048, 'x')), State::complete);
    EXPECT_EQ(framer.request(), "GET /health\r\n\r\n");
}

}  // namespace
