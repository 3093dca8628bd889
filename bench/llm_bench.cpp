// Streaming costs: how fast the SSE parser eats a body compared with merely
// copying its bytes, and what assembling a large streamed tool call costs.

#include "llm/anthropic_stream_reader.h"
#include "llm/sse_line_parser.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// Each 16 KB piece stands for one network read; an event that straddles a piece boundary makes the
// parser carry a partial line into its next feed.
constexpr qsizetype kChunkSize = 16 * 1024;

// Repeats one text-delta event until the body holds at least `bytes`. It can overshoot by up to
// one event, and the reserve covers that, so the loop never reallocates.
QByteArray syntheticStream(qsizetype bytes) {
    const QByteArray event =
        "event: content_block_delta\r\n"
        "data: {\"type\":\"content_block_delta\",\"index\":0,\"delta\":{\"type\":\"text_delta\",\"text\":\"Hello "
        "there, "
        "how are you today?\"}}\r\n\r\n";
    QByteArray body;
    body.reserve(bytes + event.size());
    while (body.size() < bytes)
        body += event;
    return body;
}

// The last chunk holds whatever is left over, so the 8 MiB body plus its overshoot ends in one
// short chunk.
QList<QByteArray> chunked(const QByteArray& body) {
    QList<QByteArray> chunks;
    for (qsizetype i = 0; i < body.size(); i += kChunkSize)
        chunks.append(body.mid(i, kChunkSize));
    return chunks;
}

void BM_SSEParse(benchmark::State& state) {
    const QList<QByteArray> chunks = chunked(syntheticStream(8 * 1024 * 1024));
    // The total is summed from the chunks rather than taken as 8 MiB, so the reported throughput
    // includes the overshoot bytes the parser really sees.
    qsizetype total = 0;
    for (const auto& chunk : chunks)
        total += chunk.size();
    std::vector<SSELineParser::SSEEvent> events;
    for (auto _ : state) {
        // A fresh parser each iteration, so no partial line held from the previous pass is carried
        // into the next one.
        SSELineParser parser;
        for (const auto& chunk : chunks) {
            // The vector is cleared before each feed, so a pass only sees that chunk's events.
            // Clearing keeps the capacity, so later passes reuse storage that is already
            // allocated.
            events.clear();
            parser.feed(chunk, events);
            benchmark::DoNotOptimize(events.data());
        }
    }
    state.SetBytesProcessed(state.iterations() * total);
}
BENCHMARK(BM_SSEParse)->Unit(benchmark::kMillisecond);

void BM_MemcpyBaseline(benchmark::State& state) {
    const QList<QByteArray> chunks = chunked(syntheticStream(8 * 1024 * 1024));
    qsizetype total = 0;
    for (const auto& chunk : chunks)
        total += chunk.size();
    // Every chunk is at most kChunkSize bytes, so each memcpy fits this buffer.
    std::vector<char> target(kChunkSize);
    for (auto _ : state) {
        for (const auto& chunk : chunks) {
            std::memcpy(target.data(), chunk.constData(), size_t(chunk.size()));
            // Without the clobber, the compiler could drop copies whose result is never read.
            benchmark::ClobberMemory();
        }
    }
    state.SetBytesProcessed(state.iterations() * total);
}
BENCHMARK(BM_MemcpyBaseline)->Unit(benchmark::kMillisecond);

// A 100 KB argument text streamed in fragments of the given size, through the
// parser and the reader, as the agent's tool-use loop receives it. With
// `keepEvents` every event stays alive (a consumer that has not read any yet);
// otherwise each is dropped at once (a consumer that keeps up).
void assembleToolCall(benchmark::State& state, bool keepEvents) {
    // One of 16, 256 or 4096, from the Arg list of the two registrations below.
    const qsizetype fragmentSize = state.range(0);
    QByteArray body =
        "data: "
        "{\"type\":\"content_block_start\",\"index\":0,\"content_block\":{\"type\":\"tool_use\",\"id\":\"t\",\"name\":"
        "\"send\"}}\n\n";
    const qsizetype argumentBytes = 100 * 1024;
    body +=
        "data: "
        "{\"type\":\"content_block_delta\",\"index\":0,\"delta\":{\"type\":\"input_json_delta\",\"partial_json\":\"{"
        "\\\"message\\\":\\\"\"}}\n\n";
    // The fragment count is 102400 / fragmentSize, rounded up. For example, 4096 gives 25
    // fragments and 16 gives 6400, so smaller fragments mean far more events for the same text.
    for (qsizetype sent = 0; sent < argumentBytes; sent += fragmentSize) {
        body +=
            "data: "
            "{\"type\":\"content_block_delta\",\"index\":0,\"delta\":{\"type\":\"input_json_delta\",\"partial_json\":"
            "\"";
        body += QByteArray(fragmentSize, 'x');
        body += "\"}}\n\n";
    }
    // This fragment closes the string and object opened two steps up, so the joined partial_json
    // is a complete object holding one long message.
    body +=
        "data: "
        "{\"type\":\"content_block_delta\",\"index\":0,\"delta\":{\"type\":\"input_json_delta\",\"partial_json\":"
        "\"\\\"}\"}}\n\n";
    // The block stop is needed to end the tool_use block; the message stop ends the stream.
    body += "data: {\"type\":\"content_block_stop\",\"index\":0}\n\ndata: {\"type\":\"message_stop\"}\n\n";
    const QList<QByteArray> chunks = chunked(body);

    std::vector<SSELineParser::SSEEvent> parsed;
    std::vector<LLMStreamEvent> produced;
    for (auto _ : state) {
        SSELineParser parser;
        // The reader is made anew and `produced` is emptied each iteration, so kept events build
        // up over a single pass only.
        AnthropicStreamReader reader;
        produced.clear();
        for (const auto& chunk : chunks) {
            parsed.clear();
            parser.feed(chunk, parsed);
            for (const auto& event : parsed) {
                reader.read(event, produced);
                benchmark::DoNotOptimize(produced.data());
                // When the consumer keeps up, the vector is emptied after every read, so at most
                // one read's output is ever held.
                if (!keepEvents)
                    produced.clear();
            }
        }
    }
}

void BM_AssembleToolCallConsumerKeepsUp(benchmark::State& state) {
    assembleToolCall(state, false);
}
BENCHMARK(BM_AssembleToolCallConsumerKeepsUp)->Arg(16)->Arg(256)->Arg(4096)->Unit(benchmark::kMillisecond);

void BM_AssembleToolCallAllEventsQueued(benchmark::State& state) {
    assembleToolCall(state, true);
}
BENCHMARK(BM_AssembleToolCallAllEventsQueued)->Arg(16)->Arg(256)->Arg(4096)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
