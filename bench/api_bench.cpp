// Framing and parsing cost of typical API requests, without sockets.
#include "api/http_request.h"
#include "api/http_request_framer.h"

#include <benchmark/benchmark.h>

namespace {

// A complete bodiless request; the blank line after the headers ends it.
const QByteArray health = "GET /health HTTP/1.1\r\nHost: 127.0.0.1:47037\r\nUser-Agent: zuv\r\nAccept: */*\r\n\r\n";

QByteArray overlay(qsizetype messageSize) {
    // Content-Length is taken from the body actually built, so it stays correct for any
    // messageSize.
    const QByteArray body = R"({"message":")" + QByteArray(messageSize, 'x') + R"(","character":"Zuv","face":"happy"})";
    return "POST /overlay HTTP/1.1\r\nHost: 127.0.0.1:47037\r\nContent-Type: application/json\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// The request arrives in reads of `chunk` bytes, as a slow client sends it.
void frameAndParse(benchmark::State& state, const QByteArray& request, qsizetype chunk) {
    for (auto _ : state) {
        // The framer's 1,048,576-byte limit is above the 1,000,000-byte message plus its headers,
        // so the largest case still frames.
        HTTPRequestFramer framer(1'048'576);
        for (qsizetype offset = 0; offset < request.size(); offset += chunk)
            framer.append(QByteArrayView(request).sliced(offset, qMin(chunk, request.size() - offset)));
        auto parsed = HTTPRequest::parse(framer.request());
        benchmark::DoNotOptimize(parsed);
    }
    // Lets the report show bytes per second.
    state.SetBytesProcessed(state.iterations() * request.size());
}

void BM_healthInOneRead(benchmark::State& state) {
    frameAndParse(state, health, health.size());
}

void BM_overlay(benchmark::State& state) {
    frameAndParse(state, overlay(state.range(0)), 65'536);
}

void BM_largeOverlayInSmallReads(benchmark::State& state) {
    frameAndParse(state, overlay(1'000'000), state.range(0));
}

}  // namespace

BENCHMARK(BM_healthInOneRead);
BENCHMARK(BM_overlay)->Arg(100)->Arg(10'000)->Arg(1'000'000);
BENCHMARK(BM_largeOverlayInSmallReads)->Arg(1'024)->Arg(16'384);

BENCHMARK_MAIN();
