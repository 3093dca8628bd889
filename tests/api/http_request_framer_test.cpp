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
    const auto states = feed(framer, {"POST /chat HTTP/1.1\r\nContent-Length: 7\r\n", "\r\n{\"a\"", ":", "1}"});
    EXPECT_EQ(states, (std::vector{State::incomplete, State::incomplete, State::incomplete, State::complete}));
    EXPECT_EQ(framer.request(), "POST /chat HTTP/1.1\r\nContent-Length: 7\r\n\r\n{\"a\":1}");
}

TEST(HTTPRequestFramerTest, BlankLineSplitAcrossReadsIsFound) {
    HTTPRequestFramer framer(1024);
    const auto states = feed(framer, {"GET /health HTTP/1.1\r", "\n\r", "\n"});
    EXPECT_EQ(states, (std::vector{State::incomplete, State::incomplete, State::complete}));
}

TEST(HTTPRequestFramerTest, ContentLengthHeaderForms) {
    struct Case {
        const char* head;
        std::optional<qint64> length;
    };
    const Case cases[] = {
        {"POST / HTTP/1.1\r\ncontent-LENGTH: 12", 12},
        {"POST / HTTP/1.1\r\nContent-Length:\t 7 \t", 7},
        {"POST / HTTP/1.1\r\nContent-Length: +3", 3},
        {"POST / HTTP/1.1\r\nContent-Length: -5", -5},
        {"POST / HTTP/1.1\r\nContent-Length : 12", std::nullopt},
        {"POST / HTTP/1.1\r\nContent-Length: twelve", std::nullopt},
        {"POST / HTTP/1.1\r\nContent-Length: 1 2", std::nullopt},
        {"POST / HTTP/1.1\r\nContent-Length:", std::nullopt},
        {"POST / HTTP/1.1\r\nContent-Length: 99999999999999999999", std::nullopt},
        {"POST / HTTP/1.1\r\nContent-Length: x\r\nContent-Length: 4\r\nContent-Length: 9", 4},
        {"POST / HTTP/1.1\r\nX-Content-Length: 4", std::nullopt},
        {"POST / HTTP/1.1\r\nContent-Length: 4\xff", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HTTPRequestFramer::contentLength(c.head), c.length) << c.head;
}

TEST(HTTPRequestFramerTest, CompletenessAndBody) {
    struct Case {
        const char* name;
        QByteArray data;
        State state;
        QByteArray request;
    };
    const Case cases[] = {
        {"no length: complete at the blank line, body is what came with it", "GET /listen\r\n\r\nextra",
         State::complete, "GET /listen\r\n\r\nextra"},
        {"bytes past the length are cut", "POST /overlay\r\nContent-Length: 2\r\n\r\n{}garbage", State::complete,
         "POST /overlay\r\nContent-Length: 2\r\n\r\n{}"},
        {"negative length completes at once with no body", "POST /x\r\nContent-Length: -1\r\n\r\nab", State::complete,
         "POST /x\r\nContent-Length: -1\r\n\r\n"},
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
    EXPECT_EQ(framer.append(QByteArray(2048, 'x')), State::complete);
    EXPECT_EQ(framer.request(), "GET /health\r\n\r\n");
}

}  // namespace
