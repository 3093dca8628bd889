#include "core/data_file.h"
#include "core/json.h"
#include "core/uuid.h"

#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>

#include <limits>

namespace {

// A message history the size the app keeps: entries shaped like its history
// entries, each with a message of about a hundred characters.
nlohmann::json history(int entries) {
    const QDateTime start(QDate(2026, 12, 14), QTime(9, 0), QTimeZone::utc());
    const QString message = QStringLiteral(
        "The build finished with two warnings; the deploy to staging is waiting "
        "for your approval now. ✅");
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < entries; ++i) {
        list.push_back({{"id", createUuidString()},
                        {"date", start.addSecs(i * 37)},
                        {"sender", i % 3 == 0 ? "Pip" : "ci-bot"},
                        {"color", "#7FDBFF"},
                        {"message", message}});
    }
    return {{"entries", list}, {"version", 1}};
}

void dumpHistory(benchmark::State& state) {
    const nlohmann::json value = history(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(dumpDataFile(value));
}
BENCHMARK(dumpHistory)->Arg(2000)->Unit(benchmark::kMillisecond);

void saveHistoryAtomically(benchmark::State& state) {
    const nlohmann::json value = history(static_cast<int>(state.range(0)));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.json"));
    for (auto _ : state) {
        if (!DataFile::save(path, value))
            state.SkipWithError("save failed");
    }
    state.SetBytesProcessed(state.iterations() * dumpDataFile(value).size());
}
BENCHMARK(saveHistoryAtomically)->Arg(2000)->Unit(benchmark::kMillisecond);

void loadHistory(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.json"));
    DataFile::save(path, history(static_cast<int>(state.range(0))));
    // The file is far below any reader's limit; the limit plays no part.
    for (auto _ : state)
        benchmark::DoNotOptimize(DataFile::load(path, std::numeric_limits<qint64>::max()));
}
BENCHMARK(loadHistory)->Arg(2000)->Unit(benchmark::kMillisecond);

// A body of the largest size the API takes that nests far too deep: refused
// before anything is built.
void refuseDeeplyNestedBody(benchmark::State& state) {
    const auto depth = static_cast<qsizetype>(state.range(0));
    const QByteArray body = R"({"message":"x","x":)" + QByteArray(depth, '[') + QByteArray(depth, ']') + "}";
    for (auto _ : state)
        benchmark::DoNotOptimize(parseJson(body));
    state.SetBytesProcessed(state.iterations() * body.size());
}
BENCHMARK(refuseDeeplyNestedBody)->Arg(500'000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
