// From a trigger to the character's card on screen, with a model service that
// answers at once: what the think cycle itself costs before the user sees
// anything (client resolution, session, prompt, tools, stream handling, the
// early card).

#include "agent/agent_brain.h"
#include "agent/agent_fixtures.h"
#include "agent/interaction_lock.h"
#include "agent/model_replies.h"
#include "llm/provider_store.h"
#include "platform/keychain_helper.h"
#include "state/app_settings.h"
#include "support/memory_secret_store.h"
#include "support/temp_home.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTest>

#include <benchmark/benchmark.h>

namespace {

// Keeps everything else in the reply but sets its pause to zero, so the measured time includes no
// model latency.
FakeModelServer::Reply instant(FakeModelServer::Reply reply) {
    reply.pauseMs = 0;
    return reply;
}

void triggerToCard(benchmark::State& state) {
    TempHome home;
    KeychainHelper::setStore(std::make_shared<MemorySecretStore>());
    FakeModelServer server;
    ProviderStore providers;
    // Iterates over a copy of the provider list, so deleting from the store does not disturb the
    // loop. Once the seeded providers are gone, the provider added next is the only one, and
    // client resolution can only land on the fake server.
    for (LLMProvider* seeded : QList<LLMProvider*>(providers.providers()))
        providers.deleteProvider(seeded);
    LLMProvider* provider =
        providers.addProvider(QStringLiteral("Instant"), server.baseURL(), LLMProvider::ProviderType::openAICompatible);
    KeychainHelper::save(provider->apiKeyRef(), QStringLiteral("sk-bench"));
    const auto character = makeCharacter(QStringLiteral("Zuv"), {QStringLiteral("happy"), QStringLiteral("sad")});
    NotchOverlayViewModel viewModel;
    AppSettings settings;
    RecordingPanel panel;
    CardReader reader(viewModel, 0);
    const auto brain = std::make_shared<AgentBrain>(&providers, &viewModel, &panel, &settings);
    const QString arguments = QStringLiteral(R"({"face":"happy","message":"Good morning! Ready for the day?"})");

    QElapsedTimer sinceTrigger;
    std::optional<qint64> shownAt;
    // Records only the first moment a card is present. The clear() at the start of each cycle also
    // changes the card but leaves none, so it is ignored, and the !shownAt guard keeps later
    // changes from moving the mark.
    QObject::connect(viewModel.notification(), &NotificationCardModel::currentCardChanged, &viewModel, [&] {
        if (viewModel.notification()->currentCard() && !shownAt)
            shownAt = sinceTrigger.nsecsElapsed();
    });
    const QList<QByteArray> noImages;
    for (auto _ : state) {
        // Each cycle queues two replies: a streamed send_overlay tool call carrying the face and
        // message, then an empty reply.
        server.enqueue(instant(openAIStream({{{QStringLiteral("c1"), QStringLiteral("send_overlay"), arguments}}})));
        server.enqueue(instant(openAIStream({{}, QString()})));
        viewModel.clear();
        shownAt.reset();
        sinceTrigger.start();
        QCoro::waitFor(brain->think(character, QStringLiteral("a random moment"), noImages));
        // Waits up to 1000 ms for the interaction lock to be released, so the next cycle never
        // starts inside this one's card.
        const bool released = QTest::qWaitFor([] { return !InteractionLock::shared().isLocked(); }, 1000);
        if (!shownAt || !released) {
            state.SkipWithError("no card was shown");
            break;
        }
        // Only trigger-to-card counts, converted from nanoseconds to seconds; 2,500,000 ns becomes
        // 0.0025 s.
        state.SetIterationTime(double(*shownAt) / 1e9);
    }
    KeychainHelper::setStore(nullptr);
}
// Every cycle also waits out the card and the pause after it, unmeasured.
BENCHMARK(triggerToCard)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Turns off info and debug output from the app's categories, so logging adds nothing to the
    // timings.
    QLoggingCategory::setFilterRules(QStringLiteral("com.zuv-notch-ui.*.info=false\ncom.zuv-notch-ui.*.debug=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
