#pragma once

#include <QString>

#include <optional>

// Reads "face" and "message" out of the unfinished argument JSON of a
// streamed send_overlay call. Each feed resumes where the last
// one stopped, so a whole argument text costs time linear in its length.
class PartialJSONParser {
public:
    struct ParseResult {
        // Present once its closing quote has arrived.
        std::optional<QString> face;
        // As far as it has arrived.
        std::optional<QString> message;
        // What the message gained beyond the longest one returned before,
        // counted in grapheme clusters; absent when it did not grow.
        std::optional<QString> newText;

        bool operator==(const ParseResult&) const = default;
    };

    ParseResult feed(const QString& piece);
    void reset() { *this = PartialJSONParser(); }

    const QString& accumulated() const { return accumulated_; }

private:
    // The scan of one key's string value through the accumulated text.
    struct FieldScan {
        enum class Phase { key, colon, space, value, done, absent };
        Phase phase = Phase::key;
        qsizetype position = 0;
        QString value;
    };

    void advance(FieldScan& scan, const QString& key) const;
    // Counts the clusters of the grown message; returns the text beyond the
    // longest message returned before, if any.
    std::optional<QString> countMessage(const QString& message);

    QString accumulated_;
    FieldScan face_;
    FieldScan message_;
    std::optional<QString> extractedFace_;
    // Grapheme clusters of the longest message returned so far.
    qsizetype lastMessageLength_ = 0;
    // The message as last counted: clusters before the start of its last
    // cluster, and where that cluster starts (later text can only join it).
    qsizetype stableClusters_ = 0;
    qsizetype stableEnd_ = 0;
};
