// Paint cost of one frame of the card animations, what an idle root view
// costs the event loop when no card shows, and what a chat card of a
// thousand proposed answers costs to build and keeps after it is cleared.
#include "cards/chat_notch_card.h"
#include "cards/content_view.h"
#include "cards/notification_card.h"
#include "overlay/notch_overlay_view_model.h"
#include "platform/pixel_font.h"
#include "state/app_settings.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

struct Scene {
    QTemporaryDir home;
    std::unique_ptr<AppSettings> settings;
    NotchOverlayViewModel viewModel;
    std::unique_ptr<ContentView> view;

    Scene() {
        qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
        settings = std::make_unique<AppSettings>();
        settings->setTextSpeed(1);
        view = std::make_unique<ContentView>(&viewModel, settings.get());
        view->resize(1000, 850);
        view->show();
    }

    NotificationCard* show(const OneWayCardRequest& request) {
        viewModel.apply(request, 0, 0.5);
        (void)QTest::qWaitFor([&] { return qobject_cast<NotificationCard*>(view->currentCard()) != nullptr; }, 2000);
        return qobject_cast<NotificationCard*>(view->currentCard());
    }
};

QByteArray landscapePng() {
    QImage image(640, 360, QImage::Format_ARGB32);
    QPainter painter(&image);
    painter.fillRect(image.rect(), QLinearGradient(0, 0, 0, 360));
    for (int i = 0; i < 40; ++i)
        painter.fillRect(i * 16, (i * 37) % 300, 16, 60, QColor::fromHsv(i * 9, 200, 220));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// One typed character: the card re-lays its text out and paints itself.
void BM_TypewriterFrame(benchmark::State& state) {
    Scene scene;
    OneWayCardRequest request;
    request.name = "Zuv";
    request.message = QString("The build finished in four minutes. ").repeated(5);
    NotificationCard* card = scene.show(request);
    (void)QTest::qWaitFor([&] { return card->visibleChars() > 150; }, 5000);
    QImage target(card->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        card->update();
        card->render(&target);
        benchmark::DoNotOptimize(target.bits());
    }
}
BENCHMARK(BM_TypewriterFrame)->Unit(benchmark::kMicrosecond);

// One step of the pixel reveal: a coarse frame stretched over the image area.
void BM_PixelRevealFrame(benchmark::State& state) {
    Scene scene;
    OneWayCardRequest request;
    request.name = "Zuv";
    request.message = "Look";
    request.imageData = landscapePng();
    NotificationCard* card = scene.show(request);
    (void)QTest::qWaitFor([&] { return card->showImage() && card->pixelFrameIndex() >= 2; }, 5000);
    QImage target(card->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        card->render(&target);
        benchmark::DoNotOptimize(target.bits());
    }
}
BENCHMARK(BM_PixelRevealFrame)->Unit(benchmark::kMicrosecond);

QStringList thousandAnswers() {
    QStringList answers;
    for (int i = 0; i < 1000; ++i)
        answers.append(QString("Answer number %1, a proposal of a few words").arg(i));
    return answers;
}

// Building the card, laying it out and painting it once, all on the main
// thread.
void BM_ThousandAnswerChatCard(benchmark::State& state) {
    Scene scene;
    ChatCardRequest request;
    request.name = "Mika";
    request.message = "Which one?";
    const OverlayCard card = OverlayCard::fromContent(request, 0.5);
    const QStringList answers = thousandAnswers();
    for (auto _ : state) {
        ChatNotchCard chat(card, answers, scene.settings.get(), &scene.viewModel, 1, scene.view.get());
        chat.show();
        QImage target(chat.size(), QImage::Format_ARGB32_Premultiplied);
        chat.render(&target);
        benchmark::DoNotOptimize(target.bits());
    }
}
BENCHMARK(BM_ThousandAnswerChatCard)->Unit(benchmark::kMillisecond);

// The whole way through the root view with shadows: asked, answered in,
// cleared. Reports the shadows still held after the clear.
void BM_ThousandAnswerChatCardCleared(benchmark::State& state) {
    Scene scene;
    scene.view->setShadowsVisible(true);
    ChatCardRequest request;
    request.name = "Mika";
    request.message = "Which one?";
    request.proposedAnswers = thousandAnswers();
    for (auto _ : state) {
        scene.viewModel.applyChat(request, [](const QString&) {});
        (void)QTest::qWaitFor(
            [&] {
                auto* chat = qobject_cast<ChatNotchCard*>(scene.view->currentCard());
                return chat && chat->showInput();
            },
            10000);
        scene.viewModel.clear();
        (void)QTest::qWaitFor([&] { return scene.view->currentCard() == nullptr; }, 5000);
        QTest::qWait(600);
    }
    state.counters["shadow MiB held after clear"] = double(scene.view->shadowCache().bytes()) / (1024 * 1024);
}
BENCHMARK(BM_ThousandAnswerChatCardCleared)->Unit(benchmark::kMillisecond)->Iterations(3);

// A turn of the event loop with the root view idle: no card, no timers.
void BM_IdleEventLoop(benchmark::State& state) {
    Scene scene;
    QCoreApplication::processEvents();
    for (auto _ : state)
        QCoreApplication::processEvents();
    state.counters["active timers"] = double(scene.view->findChildren<QTimer*>().size());
}
BENCHMARK(BM_IdleEventLoop)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString buildDir = qEnvironmentVariable("ZUV_BUILD_DIR");
    PixelFont::registerFont(PixelFont::defaultFontDirectories() << buildDir + "/resources/fonts");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
