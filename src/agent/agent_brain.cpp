/*
 * Runs one character's think cycle. think refuses to start while a conversation is active or the
 * process-wide InteractionLock is held, and it frees the lock once the cycle ends. runCycle
 * resolves the character's LLM client and loads its session. It then builds the tools and the
 * system prompt, runs AgentLoop with every event passed to a ThinkCycleEvents, and shows a long
 * enough text-only reply through the overlay tool. Last, it stores the cycle's new messages,
 * compacts the session and optionally writes a dataset line. One ImageInjector and one
 * ShownMemories are shared by the tools, the prompt and the loop's message transform.
 */
#include "agent/agent_brain.h"

#include "agent/agent_loop.h"
#include "agent/brain_log.h"
#include "agent/character_session.h"
#include "agent/conversation_activity.h"
#include "agent/dataset_logger.h"
#include "agent/image_injector.h"
#include "agent/interaction_lock.h"
#include "agent/memory_tools.h"
#include "agent/run_command_tool.h"
#include "agent/send_chat_tool.h"
#include "agent/send_overlay_tool.h"
#include "agent/shown_memories.h"
#include "agent/start_game_tool.h"
#include "agent/think_cycle_events.h"
#include "agent/think_system_prompt.h"
#include "characters/character.h"
#include "characters/zuv_app_migration.h"
#include "core/data_directory.h"
#include "core/text.h"
#include "games/game_view_model.h"
#include "llm/llm_client_error.h"
#include "llm/llm_client_resolver.h"
#include "llm/llm_image_media_type.h"
#include "llm/usage_tracker.h"
#include "state/app_settings.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QScopeGuard>

Q_LOGGING_CATEGORY(lcAgentBrain, "com.zuv-notch-ui.AgentBrain")

namespace {

// Frees the interaction lock on every way out of a cycle.
struct LockRelease {
    // This is built only after tryAcquire succeeds, so a busy return never frees a lock held by
    // another cycle.
    ~LockRelease() { InteractionLock::shared().release(); }
};

// Images come first in the content, then the text. A trigger "timer" gives "[SYSTEM TRIGGER:
// timer]" followed by a blank line and "Decide what to do.".
LLMMessage triggerMessage(const QString& triggerContext, const QList<QByteArray>& images) {
    LLMMessage message{LLMMessage::Role::user, {}};
    for (const QByteArray& image : images)
        message.content.push_back(LLMImageContent{image, detectLLMImageMediaType(image)});
    message.content.push_back(LLMTextContent{QStringLiteral("[SYSTEM TRIGGER: ") + triggerContext +
                                             QStringLiteral("]\n\nDecide what to do.")});
    return message;
}

QString describe(const std::exception& error) {
    // An LLMClientError has its own description, which is used in place of the generic what()
    // text.
    if (const auto* clientError = dynamic_cast<const LLMClientError*>(&error))
        return clientError->description();
    return QString::fromUtf8(error.what());
}

}  // namespace

AgentBrain::AgentBrain(ProviderStore* providerStore, NotchOverlayViewModel* viewModel, AgentPanel* panel,
                       AppSettings* settings)
    : providerStore_(providerStore), viewModel_(viewModel), panel_(panel), settings_(settings) {
}

void AgentBrain::ensureWorkspaceExists() {
    DataDirectory::ensureFolder(DataDirectory::filePath(QStringLiteral("workspace")));
}

QCoro::Task<ThinkOutcome> AgentBrain::think(std::shared_ptr<Character> character, QString triggerContext,
                                            QList<QByteArray> images) {
    // Holding self keeps the brain and its members valid across every suspension of the cycle.
    const std::shared_ptr<AgentBrain> self = shared_from_this();
    // An expired engine counts as no conversation. The check comes before the lock, so a skipped
    // cycle never takes the lock.
    const std::shared_ptr<const ConversationActivity> conversation = conversationEngine.lock();
    if (conversation && conversation->isConversationActive()) {
        qCInfo(lcAgentBrain, "Skipping think — a conversation is in progress.");
        brainLog(LogEntry::Level::warning,
                 QStringLiteral("Skipping think for %1 — conversation in progress").arg(character->name()));
        co_return ThinkOutcome::busy;
    }
    if (!InteractionLock::shared().tryAcquire()) {
        qCInfo(lcAgentBrain, "Skipping think — another interaction is in progress.");
        brainLog(LogEntry::Level::warning, QStringLiteral("Skipping think — another interaction is in progress"));
        co_return ThinkOutcome::busy;
    }
    // It is destroyed when this coroutine finishes, after runCycle returns or throws, so the lock
    // covers the whole cycle.
    const LockRelease release;
    co_return co_await runCycle(std::move(character), std::move(triggerContext), std::move(images));
}

QCoro::Task<ThinkOutcome> AgentBrain::runCycle(std::shared_ptr<Character> character, QString triggerContext,
                                               QList<QByteArray> images) {
    const QString name = character->name();
    const std::optional<ResolvedLLMClient> resolved =
        co_await LLMClientResolver::resolve(name, character->directoryURL(), providerStore_);
    if (!resolved) {
        qCCritical(lcAgentBrain, "Skipping think for %s — no provider configured.", qPrintable(name));
        brainLog(LogEntry::Level::warning, QStringLiteral("Skipping think for %1 — no provider configured").arg(name));
        co_return ThinkOutcome::noProvider;
    }
    // The migration and the workspace folder are set up only once a provider exists.
    ZuvAppMigration::runIfNeeded();
    ensureWorkspaceExists();

    const std::shared_ptr<CharacterSession> session = CharacterSession::session(name);
    session->load();
    const auto imageInjector = std::make_shared<ImageInjector>();
    // The same object is given to the prompt, as a numbered list, and to the edit and delete
    // memory tools.
    const std::shared_ptr<ShownMemories> shownMemories = ShownMemories::take(*character);
    const CycleTools tools = buildTools(character, imageInjector, shownMemories);
    // However the cycle ends, a card its stream opened keeps the text that
    // arrived, and nothing streams on after it.
    const auto endStream = qScopeGuard([sendOverlay = tools.sendOverlay] { sendOverlay->endEarlyCard(); });

    if (!images.isEmpty()) {
        qCInfo(lcAgentBrain, "Including %ld image(s) in user message.", long(images.size()));
        brainLog(LogEntry::Level::info, QStringLiteral("📷 %1 image(s) attached to message").arg(images.size()));
    }
    QList<LLMMessage> initialMessages = session->toLLMMessages();
    // historyCount marks where this cycle's messages start. With 10 stored messages, the loop gets
    // 11, and mid(10) later stores the trigger and everything after it.
    const qsizetype historyCount = initialMessages.size();
    initialMessages.append(triggerMessage(triggerContext, images));
    qCInfo(lcAgentBrain, "Starting think loop for %s — trigger: %s — session: %ld message(s)", qPrintable(name),
           qPrintable(triggerContext), long(historyCount));
    brainLog(LogEntry::Level::info, QStringLiteral("⚡ Think start: %1 — %2 (%3 session msgs)")
                                        .arg(name, triggerContext, QString::number(historyCount)));

    const QString provider = LLMClientResolver::providerLabel(character->directoryURL(), *providerStore_);
    const QString systemPrompt =
        ThinkSystemPrompt::build(*character, *settings_, shownMemories->numbered(), QDateTime::currentDateTime());
    // The image transform applies only to what is sent on each call, so injected images are never
    // stored in the session.
    const AgentLoopConfig config{
        resolved->client,
        systemPrompt,
        maxIterations,
        tools.tools,
        maxTokens,
        [imageInjector](const QList<LLMMessage>& messages) { return imageInjector->inject(messages); },
        {},
    };
    // The handler captures this shared_ptr, so the events object lives as long as the loop keeps
    // the handler.
    const auto events =
        std::make_shared<ThinkCycleEvents>(character, provider, resolved->model, viewModel_, tools.sendOverlay);

    const AgentEventHandler onEvent = [events](const AgentEvent& event) -> QCoro::Task<> {
        events->handle(event);
        co_return;
    };
    AgentLoopResult result;
    // A thrown loop error returns failed before anything is saved, so the session keeps nothing
    // from this cycle.
    try {
        result = co_await AgentLoop::run(config, initialMessages, onEvent);
    } catch (const std::exception& error) {
        qCCritical(lcAgentBrain, "Think loop error for %s: %s", qPrintable(name), qPrintable(describe(error)));
        brainLog(LogEntry::Level::error, QStringLiteral("Think error (%1): %2").arg(name, describe(error)));
        co_return ThinkOutcome::failed;
    }

    // A terminated loop returns no final text, so a hard dismiss never gets a fallback card.
    const QString finalText = result.finalText.value_or(QString()).trimmed();
    // Length is counted in graphemes. "Hi!" (3) is not shown, while "Hello!" (6) meets the minimum
    // of 6.
    if (graphemeCount(finalText) >= minimumFallbackLength) {
        qCInfo(lcAgentBrain, "Fallback: displaying text-only response as overlay.");
        brainLog(LogEntry::Level::info, QStringLiteral("📢 Fallback overlay for ") + name);
        const JSONObject arguments{{QStringLiteral("message"), JSONValue(finalText)},
                                   {QStringLiteral("face"), JSONValue(character->resolvedDefaultFace())}};
        // The fallback uses the same overlay tool as the loop, with the character's default face.
        // Its result is ignored.
        co_await tools.sendOverlay->execute(arguments);
    }
    if (result.terminated) {
        qCInfo(lcAgentBrain, "Hard dismiss — think loop terminated for %s.", qPrintable(name));
        brainLog(LogEntry::Level::info, QStringLiteral("🛑 Hard dismiss — think aborted for ") + name);
    }

    // Only the messages after the stored history are appended: the trigger, the assistant turns
    // and the tool results.
    session->appendMessages(result.messages.mid(historyCount));
    session->save();
    // Tokens spent on summarising the session are recorded under the same character, provider and
    // model as the cycle.
    const CharacterSession::UsageRecorder recordSummaryUsage = [name, provider,
                                                                model = resolved->model](const LLMUsage& usage) {
        UsageTracker::shared()->record(name, provider, model, usage.inputTokens, usage.outputTokens);
    };
    co_await session->compactIfNeeded(resolved->client, name, settings_->sessionMaxMessages(),
                                      settings_->sessionMaxAgeDays(), recordSummaryUsage);
    // The full message list is logged with the unchanged system prompt and trigger.
    if (settings_->datasetLogging())
        DatasetLogger::log(name, systemPrompt, result.messages, triggerContext, resolved->model, provider);

    qCInfo(lcAgentBrain, "Think cycle finished for %s.", qPrintable(name));
    brainLog(LogEntry::Level::info, QStringLiteral("✅ Think finished: ") + name);
    co_return ThinkOutcome::finished;
}

// The overlay tool is also returned on its own, so runCycle can end its early card and show the
// fallback through it. The game tool gets gameViewModel, which may be null. The command tool is
// added last, and only when the setting allows command execution.
AgentBrain::CycleTools AgentBrain::buildTools(const std::shared_ptr<Character>& character,
                                              const std::shared_ptr<ImageInjector>& imageInjector,
                                              const std::shared_ptr<ShownMemories>& shownMemories) const {
    const auto sendOverlay = std::make_shared<SendOverlayTool>(viewModel_, panel_, settings_, character);
    AgentTools tools{
        sendOverlay,
        std::make_shared<SendChatTool>(viewModel_, panel_, settings_, character, imageInjector),
        std::make_shared<SaveMemoryTool>(character),
        std::make_shared<EditMemoryTool>(character, shownMemories),
        std::make_shared<DeleteMemoryTool>(character, shownMemories),
        std::make_shared<StartGameTool>(viewModel_, panel_, settings_, character, gameViewModel),
    };
    if (settings_->allowCLIExecution())
        tools.append(std::make_shared<RunCommandTool>(viewModel_, panel_, settings_, character));
    return {tools, sendOverlay};
}
