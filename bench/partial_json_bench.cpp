// The streamed send_overlay arguments as the think cycle feeds them: pieces
// of a few characters, up to 100 KB in all. The reader resumes where it
// stopped, so the cost per byte stays flat as the text grows (linear in all);
// a reader that rescans the whole text at every piece grows quadratically.
#include "agent/partial_json_parser.h"
#include "core/text.h"

#include <QString>

#include <optional>

#include <benchmark/benchmark.h>

namespace {

constexpr qsizetype pieceLength = 8;

// A message with escapes, accents and emoji, as a model writes one.
QString arguments(qsizetype bytes) {
    const QString sentence = QStringLiteral("Caf\u00e9 time! \\\"Look\\\" \U0001F600 a line\\nand a tab\\t. ");
    QString message;
    while (message.toUtf8().size() < bytes)
        message += sentence;
    return QStringLiteral("{\"face\": \"happy\", \"message\": \"") + message + QStringLiteral("\"}");
}

// Feeds `text` in pieces to a reader made anew for every iteration.
template <typename Reader>
void feedInPieces(benchmark::State& state, const QString& text) {
    for (auto _ : state) {
        Reader reader;
        qsizetype newCharacters = 0;
        for (qsizetype at = 0; at < text.size(); at += pieceLength) {
            if (const std::optional<QString> added = reader.feed(text.mid(at, pieceLength)).newText)
                newCharacters += added->size();
        }
        benchmark::DoNotOptimize(newCharacters);
    }
    state.SetBytesProcessed(state.iterations() * text.toUtf8().size());
    state.SetComplexityN(text.size());
}

void BM_PartialJSONParser(benchmark::State& state) {
    feedInPieces<PartialJSONParser>(state, arguments(state.range(0)));
}
BENCHMARK(BM_PartialJSONParser)->RangeMultiplier(2)->Range(12500, 100000)->Complexity(benchmark::oN);

// For comparison: the message found anew in the whole text at every piece
// and its length counted anew (the Part read literally).
struct RescanningReader {
    struct Result {
        std::optional<QString> newText;
    };
    QString accumulated;
    qsizetype lastLength = 0;

    Result feed(const QString& piece) {
        accumulated += piece;
        const QString key = QStringLiteral("\"message\": \"");
        const qsizetype start = accumulated.indexOf(key);
        if (start < 0)
            return {};
        QString message;
        for (qsizetype i = start + key.size(); i < accumulated.size() && accumulated[i] != u'"'; ++i) {
            if (accumulated[i] == u'\\' && i + 1 < accumulated.size())
                ++i;
            message += accumulated[i];
        }
        const qsizetype length = graphemeCount(message);
        if (length <= lastLength)
            return {};
        const QString added = message.mid(leftGraphemes(message, lastLength).size());
        lastLength = length;
        return {added};
    }
};

void BM_RescanEveryPiece(benchmark::State& state) {
    feedInPieces<RescanningReader>(state, arguments(state.range(0)));
}
BENCHMARK(BM_RescanEveryPiece)->RangeMultiplier(2)->Range(3125, 25000)->Complexity(benchmark::oNSquared);

}  // namespace

BENCHMARK_MAIN();
