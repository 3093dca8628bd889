/*
 * Pulls the "face" and "message" string values out of JSON that arrives in pieces, without parsing
 * the whole object. Each FieldScan keeps its phase and position in the accumulated text, so
 * advance resumes rather than rescans. feed appends the piece, advances both scans and reports the
 * message so far. countMessage turns message growth into newly added grapheme clusters. It leaves
 * the last cluster open, since later text can still join it.
 */
#include "agent/partial_json_parser.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

// Only the five escapes accepted by isSimpleEscape reach here; n, t and r map to control
// characters, and the others pass through as themselves.
QChar unescaped(QChar escaped) {
    switch (escaped.unicode()) {
        case u'n':
            return QLatin1Char('\n');
        case u't':
            return QLatin1Char('\t');
        case u'r':
            return QLatin1Char('\r');
        default:
            return escaped;  // '"' and '\\'
    }
}

bool isSimpleEscape(QChar escaped) {
    return escaped == u'"' || escaped == u'\\' || escaped == u'n' || escaped == u't' || escaped == u'r';
}

}  // namespace

// Runs phase after phase until one needs more text. Each case either moves on and breaks to loop
// again, or returns with the position where the next feed resumes.
void PartialJSONParser::advance(FieldScan& scan, const QString& key) const {
    const QString& text = accumulated_;
    const qsizetype size = text.size();
    using Phase = FieldScan::Phase;
    for (;;) {
        switch (scan.phase) {
            case Phase::key: {
                const QString needle = QLatin1Char('"') + key + QLatin1Char('"');
                const qsizetype found = text.indexOf(needle, scan.position);
                if (found < 0) {
                    // The needle may still complete across the end.
                    scan.position = std::max(scan.position, size - needle.size() + 1);
                    return;
                }
                scan.position = found + needle.size();
                scan.phase = Phase::colon;
                break;
            }
            case Phase::colon: {
                // Everything between the key and the first colon is skipped without checking.
                const qsizetype colon = text.indexOf(QLatin1Char(':'), scan.position);
                if (colon < 0) {
                    scan.position = size;
                    return;
                }
                scan.position = colon + 1;
                scan.phase = Phase::space;
                break;
            }
            case Phase::space:
                while (scan.position < size && text.at(scan.position).isSpace())
                    ++scan.position;
                // Only whitespace so far: the phase stays, so the next feed resumes here.
                if (scan.position == size)
                    return;
                // A non-string value, such as a number, null or an object, marks the field absent
                // for good.
                if (text.at(scan.position) != u'"') {
                    scan.phase = Phase::absent;
                    return;
                }
                ++scan.position;
                scan.phase = Phase::value;
                break;
            case Phase::value:
                while (scan.position < size) {
                    const QChar c = text.at(scan.position);
                    if (c == u'"') {
                        ++scan.position;
                        scan.phase = Phase::done;
                        return;
                    }
                    if (c == u'\\') {
                        // Wait for the whole escaped character before taking it.
                        if (scan.position + 1 >= size)
                            return;
                        const QChar next = text.at(scan.position + 1);
                        // An escaped high surrogate needs its low half too before the escape is
                        // taken.
                        const qsizetype length = next.isHighSurrogate() ? 2 : 1;
                        if (scan.position + 1 + length > size)
                            return;
                        if (isSimpleEscape(next))
                            scan.value += unescaped(next);
                        else
                            scan.value += text.mid(scan.position, 1 + length);
                        scan.position += 1 + length;
                        continue;
                    }
                    // Half a surrogate pair waits for its other half.
                    if (c.isHighSurrogate() && scan.position + 1 >= size)
                        return;
                    scan.value += c;
                    ++scan.position;
                }
                return;
            case Phase::done:
            case Phase::absent:
                return;
        }
    }
}

std::optional<QString> PartialJSONParser::countMessage(const QString& message) {
    // Only the last cluster counted so far can take in what arrived since.
    const QString tail = message.mid(stableEnd_);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, tail);
    qsizetype clusters = 0;
    qsizetype lastStart = 0;
    qsizetype newTextStart = -1;
    // Index within the tail of the first cluster beyond the longest message returned. E.g. 3
    // stable clusters and 4 returned gives 1.
    const qsizetype firstNewCluster = lastMessageLength_ - stableClusters_;
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end > 0; end = finder.toNextBoundary()) {
        if (clusters == firstNewCluster)
            newTextStart = start;
        lastStart = start;
        ++clusters;
        start = end;
    }
    std::optional<QString> newText;
    const qsizetype total = stableClusters_ + clusters;
    // Example: "abcd" returned before with stableEnd_ at "d". Then "abcdef" gives tail "def", 3
    // clusters, and new text "ef" from cluster 1, and the length becomes 6. If only a combining
    // mark joined the last cluster, cluster 1 never exists and nothing is returned.
    if (total > lastMessageLength_ && newTextStart >= 0) {
        lastMessageLength_ = total;
        newText = tail.mid(newTextStart);
    }
    // All but the tail's last cluster are committed. In the example, stable becomes 5 clusters and
    // stableEnd_ moves to "f".
    if (clusters > 0) {
        stableClusters_ += clusters - 1;
        stableEnd_ += lastStart;
    }
    return newText;
}

PartialJSONParser::ParseResult PartialJSONParser::feed(const QString& piece) {
    accumulated_ += piece;
    // The face is scanned only until its closing quote arrives; after that the stored value is
    // reported on every feed.
    if (!extractedFace_) {
        advance(face_, QStringLiteral("face"));
        if (face_.phase == FieldScan::Phase::done)
            extractedFace_ = face_.value;
    }
    const qsizetype before = message_.value.size();
    advance(message_, QStringLiteral("message"));

    ParseResult result{extractedFace_, std::nullopt, std::nullopt};
    const bool complete = message_.phase == FieldScan::Phase::done;
    // An open but empty message is not reported yet; a closed one is, even if it is "".
    if (complete || (message_.phase == FieldScan::Phase::value && !message_.value.isEmpty()))
        result.message = message_.value;
    // Clusters are counted only when the message gained code units in this feed.
    if (message_.value.size() > before)
        result.newText = countMessage(message_.value);
    return result;
}
