// Paint cost of the viewer tabs: the Usage tab over a large record file,
// whose statistics are computed once and only read by painting, and the Logs
// tab while entries keep arriving at the log's cap.
#include "llm/usage_tracker.h"
#include "state/log_store.h"
#include "support/temp_home.h"
#include "ui/viewers/live_logs_view.h"
#include "ui/viewers/usage_view.h"
#include "ui/viewers/viewer_fixtures.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QListView>

namespace {

// Records cycle through 12 character names and 8 models, with timestamps spread over the last 90
// days. For example, record 95 lies 95 % 90 = 5 days back.
void writeRecords(const QString& home, int count) {
    nlohmann::json records = nlohmann::json::array();
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 0; i < count; ++i)
        records.push_back({{"characterName", QStringLiteral("Character %1").arg(i % 12)},
                           {"provider", "Anthropic"},
                           {"model", QStringLiteral("model-%1").arg(i % 8)},
                           {"inputTokens", 500 + i % 1000},
                           {"outputTokens", 100 + i % 300},
                           {"timestamp", now.addSecs(-qint64(i % 90) * 86400)}});
    // The records are written into the temporary home before the tracker is built, so the tracker
    // finds them there.
    writeDataFile(home, "usage.json", records);
}

void BM_UsageTabPaint(benchmark::State& state) {
    TempHome home;
    writeRecords(home.path(), int(state.range(0)));
    UsageTracker tracker;
    UsageView view(&tracker);
    view.resize(840, 700);
    view.show();
    // Pending events are processed before timing, so showing and laying out the view are not
    // counted in the first grab.
    QApplication::processEvents();
    for (auto _ : state)
        benchmark::DoNotOptimize(view.grab());
    // Reports how many times the view computed its statistics, so a result can show whether
    // painting recomputed them.
    state.counters["statsComputations"] = view.statsComputations();
}
BENCHMARK(BM_UsageTabPaint)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_LogViewAppendAtCap(benchmark::State& state) {
    LogStore store;
    // The store is filled to capacity first, so every append in the timed loop arrives at the cap.
    for (int i = 0; i < LogStore::capacity; ++i)
        store.append(LogEntry::Level::info, "Trigger", QStringLiteral("entry %1 with a message of a few words").arg(i));
    LiveLogsView view(&store);
    view.resize(840, 600);
    view.show();
    QApplication::processEvents();
    int n = 0;
    for (auto _ : state) {
        // Every fourth entry, where n % 4 is 0, is an error, which mixes the two levels in the
        // list.
        store.append(n % 4 ? LogEntry::Level::info : LogEntry::Level::error, "Agent",
                     QStringLiteral("arriving entry %1, long enough to wrap onto a second line of the log view "
                                    "when the window is narrow")
                         .arg(n));
        ++n;
        // Events are processed so the view takes in the new entry before its viewport is grabbed.
        QApplication::processEvents();
        benchmark::DoNotOptimize(view.list()->viewport()->grab());
    }
}
BENCHMARK(BM_LogViewAppendAtCap)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // The offscreen platform is used unless one is already set, so the widgets can be shown and
    // grabbed without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
