/*
 * Measures the character and history stores inside a private home: loading many characters from
 * disk, recording a full history's worth of messages, and one forced save of a full history.
 * BenchHome points HOME at a temporary directory for as long as it lives. makeCharacters fills
 * that home with the files a character store reads. Each benchmark builds its stores only after
 * the home is in place.
 */
#include "characters/character_store.h"
#include "characters/history_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// A private HOME for the stores, so the benchmark never touches the user's data.
class BenchHome {
public:
    // Keeps the old HOME so the destructor can put it back for whatever runs next in the process.
    BenchHome() : previous_(qgetenv("HOME")) { qputenv("HOME", dir_.path().toUtf8()); }
    ~BenchHome() { qputenv("HOME", previous_); }
    QString filePath(const QString& relative) const { return dir_.filePath(relative); }

private:
    QTemporaryDir dir_;
    QByteArray previous_;
};

void writeFile(const QString& path, const QByteArray& bytes) {
    // section(..., 0, -2) drops the last path segment, leaving the parent folder;
    // ".../Character3/faces/mood1.png" gives ".../Character3/faces". mkpath creates every missing
    // level.
    QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
}

// A user with many characters: each has a personality, an accent and face
// images the size of small pixel-art PNGs (about 4 KiB).
void makeCharacters(const BenchHome& home, int characters, int faces) {
    // The PNG signature followed by 4,096 filler bytes, so the files carry the size of small
    // images.
    const QByteArray image = QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(4096, 'x');
    for (int c = 0; c < characters; ++c) {
        const QString folder = home.filePath(QStringLiteral(".zuvapp/characters/Character%1/").arg(c));
        writeFile(folder + QStringLiteral("personality.md"), QByteArray(600, 'p'));
        writeFile(folder + QStringLiteral("accent.txt"), "#7FD6FF");
        for (int f = 0; f < faces; ++f)
            writeFile(folder + QStringLiteral("faces/mood%1.png").arg(f), image);
    }
}

void loadCharacters(benchmark::State& state) {
    BenchHome home;
    makeCharacters(home, int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        // A new store each iteration, so every pass includes the full load from disk: with
        // Args({50, 10}) that is 500 face files and 100 text files.
        CharacterStore store;
        benchmark::DoNotOptimize(store.characters().size());
    }
}
BENCHMARK(loadCharacters)->Args({50, 10})->Unit(benchmark::kMillisecond);

const QString message = QStringLiteral(
    "The build finished with two warnings; the deploy to staging is waiting "
    "for your approval now. ✅");

// Recording a full history's worth of messages, without the save.
void recordHistory(benchmark::State& state) {
    BenchHome home;
    for (auto _ : state) {
        // A fresh store each iteration, so each pass starts from an empty history.
        HistoryStore store(home.filePath(QStringLiteral("history.json")), std::chrono::hours(1));
        for (int i = 0; i < state.range(0); ++i)
            store.recordCharacterMessage(QStringLiteral("Zuv"), QStringLiteral("#7FD6FF"), message,
                                         QStringLiteral("happy"));
        benchmark::DoNotOptimize(store.entries().size());
    }
    // Reports messages recorded per second: 2,000 per iteration.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(recordHistory)->Arg(2000)->Unit(benchmark::kMillisecond);

// One debounced save of a full history: the time the main thread is busy.
void saveFullHistory(benchmark::State& state) {
    BenchHome home;
    HistoryStore store(home.filePath(QStringLiteral("history.json")), std::chrono::hours(1));
    // Fills the history to maxEntries before timing, so what each flush writes is a full history
    // rather than one still growing.
    for (int i = 0; i < HistoryStore::maxEntries; ++i)
        store.recordCharacterMessage(QStringLiteral("Zuv"), QStringLiteral("#7FD6FF"), message, std::nullopt);
    for (auto _ : state) {
        store.recordUserMessage(message);
        // Forces the pending save at once, so the iteration measures the write instead of waiting
        // for the debounce.
        store.flush();
    }
}
BENCHMARK(saveFullHistory)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Turns off the app's info logging, so it adds nothing to the timings.
    QLoggingCategory::setFilterRules(QStringLiteral("com.zuv-notch-ui.*.info=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
