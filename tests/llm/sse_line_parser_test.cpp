/*
 * Feeds byte chunks to one SSELineParser, then checks the events it emits along with the one
 * finish returns. The table covers event names, CRLF endings, and multi-line data joined with a
 * newline. It also covers comments, empty payloads that are not dispatched, ignored id and retry
 * fields, splits across chunks including inside a UTF-8 character, and an invalid UTF-8 line.
 */
#include "llm/sse_line_parser.h"

#include <QList>

#include <gtest/gtest.h>

namespace {

using Event = SSELineParser::SSEEvent;

std::vector<Event> parse(const QList<QByteArray>& chunks) {
    // One parser serves all chunks, so a partial line is carried over to the next feed.
    SSELineParser parser;
    std::vector<Event> events;
    for (const auto& chunk : chunks)
        parser.feed(chunk, events);
    // finish emits an event whose lines ended without a closing blank line, but a final line
    // lacking LF is dropped.
    if (auto last = parser.finish())
        events.push_back(*last);
    return events;
}

Event named(const char* name, const char* data) {
    return Event{QString::fromUtf8(name), QString::fromUtf8(data)};
}

Event unnamed(const char* data) {
    return Event{std::nullopt, QString::fromUtf8(data)};
}

TEST(SSELineParserTest, LinesBecomeEvents) {
    struct Case {
        const char* name;
        QList<QByteArray> chunks;
        std::vector<Event> expected;
    };
    // A blank line with no data emits nothing and keeps the pending event name for the next data
    // line.
    const std::vector<Case> cases = {
        {"named event", {"event: message_start\ndata: {\"a\":1}\n\n"}, {named("message_start", "{\"a\":1}")}},
        {"CRLF lines", {"event: message_start\r\ndata: {\"a\":1}\r\n\r\n"}, {named("message_start", "{\"a\":1}")}},
        {"two data lines", {"data: a\ndata: b\n\n"}, {unnamed("a\nb")}},
        {"name survives an empty dispatch", {"event: x\n\ndata: y\n\n"}, {named("x", "y")}},
        {"no space after the colon", {"data:y\nevent:n\n\n"}, {named("n", "y")}},
        {"comment only", {": ping\n\n"}, {}},
        {"empty payload", {"data: \n\n"}, {}},
        {"trailing empty payload", {"data: a\ndata: \n\n"}, {unnamed("a\n")}},
        {"last event without blank line", {"data: a\n\ndata: b\n"}, {unnamed("a"), unnamed("b")}},
        {"last line without LF dropped", {"data: a\n\ndata: b"}, {unnamed("a")}},
        {"split inside a UTF-8 character", {"data: caf\xC3", "\xA9\n\n"}, {unnamed("caf\xC3\xA9")}},
        {"split everywhere", {"da", "ta", ": ", "x\r", "\n", "\r\n"}, {unnamed("x")}},
        {"invalid UTF-8 line dispatches", {"data: a\n\xFF\xFE\n"}, {unnamed("a")}},
        {"id and retry ignored", {"id: 7\nretry: 10\ndata: z\n\n"}, {unnamed("z")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse(c.chunks), c.expected) << c.name;
}

}  // namespace
