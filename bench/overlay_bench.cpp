// Cost of showing a one-way card through NotchOverlayViewModel::apply: a
// plain text card, a card with a 64 x 64 PNG face (the common agent card),
// and a card that also ends a waiting chat and listener.

#include "overlay/notch_overlay_view_model.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>

#include <benchmark/benchmark.h>

namespace {

// Each pixel gets a gradient colour (x * 4 and y * 4 reach 252 at 63), and the image is encoded to
// PNG in memory through a QBuffer.
QByteArray facePng() {
    QImage face(64, 64, QImage::Format_ARGB32);
    for (int y = 0; y < face.height(); ++y)
        for (int x = 0; x < face.width(); ++x)
            face.setPixel(x, y, qRgba(x * 4, y * 4, 128, 255));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    face.save(&buffer, "PNG");
    return png;
}

// The designated initializers fill the request's first member; every other field keeps its
// default.
OneWayCardRequest textCard() {
    return OneWayCardRequest{
        {.name = "Zuv", .message = "Build finished in 42 s.", .nameColorHex = "#7FD6FF", .accentHex = "#7FD6FF"}};
}

void applyTextCard(benchmark::State& state) {
    // One view model serves every iteration, so each apply lands on a model that already shows the
    // previous card.
    NotchOverlayViewModel viewModel;
    const OneWayCardRequest request = textCard();
    for (auto _ : state)
        viewModel.apply(request, 6.0, 0.5);
}
BENCHMARK(applyTextCard)->Unit(benchmark::kMicrosecond);

void applyCardWithFace(benchmark::State& state) {
    NotchOverlayViewModel viewModel;
    OneWayCardRequest request = textCard();
    // The PNG is made once outside the loop, so its encoding is not timed.
    request.imageData = facePng();
    for (auto _ : state)
        viewModel.apply(request, 6.0, 0.5);
}
BENCHMARK(applyCardWithFace)->Unit(benchmark::kMicrosecond);

void applyOverWaitingChatAndListener(benchmark::State& state) {
    NotchOverlayViewModel viewModel;
    const OneWayCardRequest request = textCard();
    const ChatCardRequest chat{{.message = "Ship it?"}, QStringList{"Yes", "No"}};
    for (auto _ : state) {
        // The chat and the listener are rebuilt each iteration, because the timed apply ends them.
        // Their setup is paused so that only apply is measured.
        state.PauseTiming();
        viewModel.applyChat(chat, [](const QString&) {});
        viewModel.compose()->addComposeHandler([](const QString&) {});
        state.ResumeTiming();
        viewModel.apply(request, 6.0, 0.5);
    }
}
BENCHMARK(applyOverWaitingChatAndListener)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // The GUI application object exists before any benchmark runs, since the view model and QImage
    // work run under it.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
