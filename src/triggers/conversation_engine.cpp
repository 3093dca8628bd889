/*
 * Runs one conversation at a time between two or more characters. startConversation checks the
 * participants and a process-wide flag, then starts runConversation, which gives the turns
 * round-robin. Each turn resolves the speaker's LLM client, builds the prompt from the shared
 * transcript, and runs an agent loop with the reply, end and start-game tools. A loop that
 * terminates or fails ends the whole conversation, and a turn that spoke is followed by the
 * configured pause. cancel fires the token and hides the card, while finish, run at the end,
 * clears the flag. The run holds the engine through shared_from_this, so a shared_ptr must own it.
 */
#include "triggers/conversation_engine.h"

#include "agent/agent_loop.h"
#include "agent/agent_panel.h"
#include "agent/dataset_logger.h"
#include "characters/character.h"
#include "core/sleep.h"
#include "core/text.h"
#include "games/game_view_model.h"
#include "llm/llm_client_resolver.h"
#include "llm/usage_tracker.h"
#include "overlay/notch_overlay_view_model.h"
#include "state/app_settings.h"
#include "state/in_app_log.h"
#include "triggers/conversation_end_tool.h"
#include "triggers/conversation_reply_to_tool.h"
#include "triggers/conversation_start_game_tool.h"
#include "triggers/conversation_system_prompt.h"
#include "triggers/transcript_ref.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QStringList>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcConversation, "com.zuv-notch-ui.ConversationEngine")

namespace {

// One conversation at a time in the whole process: set when one is accepted,
// cleared once its run has ended, whichever engine runs it.
bool conversationRunning = false;

const InAppLog logForUser(QStringLiteral("Conversation"));

// NaN gives no pause, since clamp would pass it through. Other values are clamped between 0 and
// the count of maxPauseBetweenTurns, so a negative pause gives none, and 2.5 gives 2500 ms.
std::chrono::milliseconds pauseFromSeconds(double seconds) {
    if (std::isnan(seconds))
        return std::chrono::milliseconds(0);
    const double limit = double(ConversationEngine::maxPauseBetweenTurns.count());
    return std::chrono::milliseconds(std::llround(std::clamp(seconds, 0.0, limit) * 1000));
}

QString namesOf(const QList<std::shared_ptr<Character>>& participants) {
    QStringList names;
    for (const std::shared_ptr<Character>& participant : participants)
        names.append(participant->name());
    return names.join(QStringLiteral(", "));
}

}  // namespace

// Everything one run needs, shared by the run and its turns. Every speaker made from it carries
// the same transcript and cancel token, so each turn sees what earlier ones said.
struct ConversationEngine::Conversation {
    QList<std::shared_ptr<Character>> participants;
    QString context;
    qint64 maxTurns = 0;
    std::chrono::milliseconds pause{0};
    QString names;
    std::shared_ptr<TranscriptRef> transcript;
    CancelToken cancel;

    ConversationSpeaker speaker(const ConversationEngine& engine, int index) const {
        return {
            engine.viewModel_, engine.panel_, engine.settings_, participants.at(index), index, int(participants.size()),
            transcript,        cancel};
    }
};

ConversationEngine::ConversationEngine(ProviderStore* providerStore, NotchOverlayViewModel* viewModel,
                                       AgentPanel* panel, AppSettings* settings)
    : providerStore_(providerStore), viewModel_(viewModel), panel_(panel), settings_(settings) {
}

// Reports a conversation of any engine, not only of this one.
bool ConversationEngine::isConversationActive() const {
    return isAnyConversationRunning();
}

bool ConversationEngine::isAnyConversationRunning() {
    return conversationRunning;
}

void ConversationEngine::startConversation(QList<std::shared_ptr<Character>> participants, QString context,
                                           qint64 maxTurns, double pauseBetweenTurns) {
    // Checked before the flag is set, so a refused start leaves a running conversation alone.
    if (participants.size() < 2) {
        qCCritical(lcConversation, "Conversation requires at least 2 participants.");
        logForUser(LogEntry::Level::warning, QStringLiteral("Cannot start — need at least 2 participants"));
        return;
    }
    if (conversationRunning) {
        qCInfo(lcConversation, "Conversation already in progress — skipping.");
        logForUser(LogEntry::Level::warning, QStringLiteral("Skipping — a conversation is already active"));
        return;
    }
    // Set before the run begins, so any start that comes while it runs, from this engine or
    // another, is skipped.
    conversationRunning = true;
    cancelSource_.emplace();
    const QString names = namesOf(participants);
    // maxTurns is clamped into 0 to maxTurnsLimit. A zero or negative count gives a run with no
    // turns, which finishes at once.
    auto conversation = std::make_shared<Conversation>(Conversation{
        std::move(participants),
        std::move(context),
        std::clamp<qint64>(maxTurns, 0, maxTurnsLimit),
        pauseFromSeconds(pauseBetweenTurns),
        names,
        std::make_shared<TranscriptRef>(),
        cancelSource_->token(),
    });
    // Runs on by itself; the run keeps the engine alive to its end.
    runConversation(std::move(conversation));
}

QCoro::Task<> ConversationEngine::runConversation(std::shared_ptr<Conversation> conversation) {
    const std::shared_ptr<ConversationEngine> self = shared_from_this();
    qCInfo(lcConversation, "Starting conversation between %s — context: %s", qPrintable(conversation->names),
           qPrintable(conversation->context));
    logForUser(LogEntry::Level::info, QStringLiteral("🎭 Starting conversation: ") + conversation->names +
                                          QStringLiteral(" — ") + conversation->context);
    panel_->enableInteraction(settings_->smallMode(), viewModel_->interactiveCardHeight());
    // Dismissing the card cancels the conversation. The handler holds only a weak reference, so it
    // does not keep the engine alive; finish and cancel take it off again.
    viewModel_->notification()->setConversationDismissHandler([weak = weak_from_this()] {
        if (const std::shared_ptr<ConversationEngine> engine = weak.lock())
            engine->cancel();
    });

    const qint64 maxTurns = conversation->maxTurns;
    // Cancellation is checked before each turn. After cancel, the run still leaves through finish,
    // which is what clears the process-wide flag.
    for (qint64 turn = 0; turn < maxTurns && !conversation->cancel.isCancelled(); ++turn) {
        const TurnOutcome outcome = co_await runTurn(conversation, turn);
        if (outcome == TurnOutcome::ended)
            break;
        // The pause follows only a turn that spoke, and never the last turn. A skipped turn goes
        // straight to the next speaker.
        if (outcome == TurnOutcome::spoke && turn < maxTurns - 1)
            co_await sleepFor(conversation->pause, conversation->cancel);
    }
    finish(*conversation);
}

QCoro::Task<ConversationEngine::TurnOutcome> ConversationEngine::runTurn(std::shared_ptr<Conversation> conversation,
                                                                         qint64 turn) {
    // Round-robin: with three participants, turn 4 is index 1.
    const int index = int(turn % conversation->participants.size());
    const std::shared_ptr<Character> speaker = conversation->participants.at(index);
    const QString name = speaker->name();
    qCDebug(lcConversation, "Turn %lld/%lld — %s's turn", turn + 1, conversation->maxTurns, qPrintable(name));
    logForUser(LogEntry::Level::debug,
               QStringLiteral("Turn %1/%2 — %3")
                   .arg(QString::number(turn + 1), QString::number(conversation->maxTurns), name));

    // Resolved on every turn, so each speaker uses its own provider and model.
    const std::optional<ResolvedLLMClient> resolved =
        co_await LLMClientResolver::resolve(name, speaker->directoryURL(), providerStore_);
    if (!resolved) {
        qCCritical(lcConversation, "Skipping %s's turn — no provider configured.", qPrintable(name));
        logForUser(LogEntry::Level::warning,
                   QStringLiteral("Skipping ") + name + QStringLiteral("'s turn — no provider configured"));
        co_return TurnOutcome::skipped;
    }

    const AgentTools tools = buildConversationTools(speaker, index, *conversation);
    // A copy of the transcript as it stands before this turn.
    const QList<ConversationTranscriptEntry> said = conversation->transcript->entries();
    const QList<LLMMessage> initialMessages{LLMMessage{
        LLMMessage::Role::user, {LLMTextContent{ConversationSystemPrompt::turnMessage(said, conversation->context)}}}};
    const QString systemPrompt = ConversationSystemPrompt::build(*speaker, conversation->participants, said, turn,
                                                                 conversation->maxTurns, QDateTime::currentDateTime());
    const AgentLoopConfig config{resolved->client, systemPrompt, maxIterations, tools, maxTokens, {}, {}};
    const QString provider = LLMClientResolver::providerLabel(speaker->directoryURL(), *providerStore_);
    // Only TurnEnd events count; each one adds that response's token usage under this speaker,
    // provider and model.
    const AgentEventHandler onEvent = [name, provider,
                                       model = resolved->model](const AgentEvent& event) -> QCoro::Task<> {
        if (const auto* end = event.get<AgentEvent::TurnEnd>())
            UsageTracker::shared()->record(name, provider, model, end->response.usage.inputTokens,
                                           end->response.usage.outputTokens);
        co_return;
    };

    AgentLoopResult result;
    try {
        result = co_await AgentLoop::run(config, initialMessages, onEvent, conversation->cancel);
    } catch (const std::exception& error) {
        // A dismissal drops the call under way; that is no failure.
        if (!conversation->cancel.isCancelled()) {
            qCCritical(lcConversation, "AgentLoop failed for %s: %s", qPrintable(name), error.what());
            logForUser(LogEntry::Level::error, QStringLiteral("AgentLoop error (") + name + QStringLiteral("): ") +
                                                   QString::fromUtf8(error.what()));
        }
        // A failed or cancelled loop ends the whole conversation, not just this turn.
        co_return TurnOutcome::ended;
    }

    const QString finalText = result.finalText.value_or(QString()).trimmed();
    // A final text answer of at least minimumFallbackLength graphemes, after trimming, is shown
    // through the reply tool with the speaker's default face; shorter text is dropped.
    if (graphemeCount(finalText) >= minimumFallbackLength) {
        qCInfo(lcConversation, "Fallback: displaying text-only conversation response as overlay.");
        logForUser(LogEntry::Level::info, QStringLiteral("📢 Fallback overlay for ") + name);
        ConversationReplyToTool fallback(conversation->speaker(*this, index));
        const JSONObject arguments{{QStringLiteral("message"), JSONValue(finalText)},
                                   {QStringLiteral("face"), JSONValue(speaker->resolvedDefaultFace())}};
        co_await fallback.execute(arguments);
    }
    // Logged once per completed turn, with the messages of this turn's loop.
    if (settings_->datasetLogging()) {
        const QString triggerContext =
            QStringLiteral("conversation with ") + conversation->names + QStringLiteral(" — ") + conversation->context;
        DatasetLogger::log(name, systemPrompt, result.messages, triggerContext, resolved->model, provider);
    }
    co_return result.terminated ? TurnOutcome::ended : TurnOutcome::spoke;
}

// This is the only place the flag is cleared, so it stays set through the last turn even after
// cancel.
void ConversationEngine::finish(const Conversation& conversation) {
    conversationRunning = false;
    cancelSource_.reset();
    viewModel_->notification()->setConversationDismissHandler(nullptr);
    panel_->disableInteraction();
    qCInfo(lcConversation, "Conversation ended between %s.", qPrintable(conversation.names));
    logForUser(LogEntry::Level::info, QStringLiteral("🎭 Conversation ended: ") + conversation.names);
}

// Does nothing without a source, as after finish or a second cancel. The flag stays set here: the
// run clears it once it notices the token and reaches finish.
void ConversationEngine::cancel() {
    if (!cancelSource_)
        return;
    cancelSource_->cancel();
    cancelSource_.reset();
    // Taken off first: with the handler installed, collapse() would run it
    // instead of hiding the card.
    viewModel_->notification()->setConversationDismissHandler(nullptr);
    viewModel_->notification()->collapse();
    panel_->disableInteraction();
    qCInfo(lcConversation, "Conversation cancelled by user.");
    logForUser(LogEntry::Level::info, QStringLiteral("🛑 Conversation cancelled by user"));
}

// Built fresh each turn, so reply and end speak as this participant at this index.
AgentTools ConversationEngine::buildConversationTools(const std::shared_ptr<Character>& speaker, int participantIndex,
                                                      const Conversation& conversation) const {
    return {
        std::make_shared<ConversationReplyToTool>(conversation.speaker(*this, participantIndex)),
        std::make_shared<ConversationEndTool>(conversation.speaker(*this, participantIndex)),
        std::make_shared<ConversationStartGameTool>(viewModel_, panel_, settings_, speaker, gameViewModel),
    };
}
