/*
 * Splits SSE body bytes into lines and lines into events. feed keeps an unfinished tail in line_
 * across calls and hands each complete line to handleLine. handleLine gathers "event" and "data"
 * fields until a blank line flushes them as one event, and finish flushes whatever is left. Lines
 * are checked as UTF-8 only once they are whole.
 */
#include "llm/sse_line_parser.h"

#include <QStringDecoder>

#include <cstring>

namespace {

// A field value: after "name:" with at most one optional space (the SSE rule).
std::optional<QByteArray> fieldValue(const QByteArray& line, const char* name) {
    const qsizetype length = qsizetype(std::strlen(name));
    // The name must be followed directly by ':'. "data" alone and "datax: 1" are both rejected.
    // For "data:  a", start goes from 5 to 6 and the value is " a".
    if (!line.startsWith(name) || line.size() <= length || line.at(length) != ':')
        return std::nullopt;
    qsizetype start = length + 1;
    if (start < line.size() && line.at(start) == ' ')
        ++start;
    return line.mid(start);
}

bool isValidUtf8(const QByteArray& bytes) {
    // Stateless decoding checks the line on its own, so a character cut off at the line's end
    // counts as an error.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)decoder.decode(bytes);
    return !decoder.hasError();
}

}  // namespace

void SSELineParser::feed(const QByteArray& chunk, std::vector<SSEEvent>& out) {
    const char* bytes = chunk.constData();
    const qsizetype size = chunk.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char c = bytes[i];
        // CR and LF both end a line's text, but only LF hands the line on. For "a\r\n", CR appends
        // "a", and LF then appends nothing and handles "a".
        if (c != '\n' && c != '\r')
            continue;
        line_.append(bytes + start, i - start);
        start = i + 1;
        if (c == '\n')
            handleLine(out);
    }
    // The tail after the last break waits for the next chunk.
    line_.append(bytes + start, size - start);
}

std::optional<SSELineParser::SSEEvent> SSELineParser::finish() {
    line_.clear();
    // With no data, nullopt is returned and any event name already read is kept.
    if (data_.isEmpty())
        return std::nullopt;
    SSEEvent event{std::exchange(eventName_, std::nullopt), std::exchange(data_, {})};
    return event;
}

void SSELineParser::handleLine(std::vector<SSEEvent>& out) {
    const QByteArray line = std::exchange(line_, {});
    // A blank line ends an event, and a line that is not valid UTF-8 ends it the same way. When no
    // data is pending, nothing is emitted and the event name stays.
    if (line.isEmpty() || !isValidUtf8(line)) {
        if (data_.isEmpty())
            return;
        out.push_back(SSEEvent{std::exchange(eventName_, std::nullopt), std::exchange(data_, {})});
        return;
    }
    if (const auto name = fieldValue(line, "event")) {
        eventName_ = QString::fromUtf8(*name);
        return;
    }
    // Several data lines join with '\n': "data: a" then "data: b" gives "a\nb". Other fields and
    // comment lines are ignored.
    if (const auto payload = fieldValue(line, "data")) {
        if (!data_.isEmpty())
            data_.append(QLatin1Char('\n'));
        data_.append(QString::fromUtf8(*payload));
    }
}
