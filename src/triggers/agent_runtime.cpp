#include "triggers/agent_runtime.h"

#include "agent/agent_brain.h"
#include "characters/character.h"
#include "characters/character_store.h"
#include "games/game_view_model.h"
#include "triggers/conversation_engine.h"

namespace {

// The trigger engine's think callback: a cycle of the brain of that start,
// while it exists.
QCoro::Task<> thinkWith(std::weak_ptr<AgentBrain> weakBrain, std::shared_ptr<Character> character, QString context) {
    if (const std::shared_ptr<AgentBrain> brain = weakBrain.lock())
        co_await brain->think(std::move(character), std::move(context), {});
}

}  // namespace

AgentRuntime::AgentRuntime(ProviderStore* providerStore, CharacterStore* characterStore,
                           NotchOverlayViewModel* viewModel, GameViewModel* gameViewModel, AgentPanel* panel,
                           AppSettings* settings, TriggerEngine::Environment environment)
    : providerStore_(providerStore),
      characterStore_(characterStore),
      viewModel_(viewModel),
      gameViewModel_(gameViewModel),
      panel_(panel),
      settings_(settings),
      triggerEngine_(std::move(environment)) {
}

void AgentRuntime::startAgentsIfEnabled(bool isInitialLaunch) {
    triggerEngine_.stop();
    // Cycles and conversations of the old objects run to their end on their
    // own references.
    agentBrain_ = makeAgentBrain();
    conversationEngine_ = makeConversationEngine();
    agentBrain_->conversationEngine = conversationEngine_;
    agentBrain_->gameViewModel = gameViewModel_;
    conversationEngine_->gameViewModel = gameViewModel_;
    startTriggers(isInitialLaunch);
}

void AgentRuntime::startTriggers(bool isInitialLaunch) {
    enabledCharacters_.clear();
    for (const std::shared_ptr<Character>& character : characterStore_->characters()) {
        CharacterTriggerConfig config = CharacterTriggerConfig::load(character->directoryURL());
        if (config.enabled)
            enabledCharacters_.append({character, config});
    }
    if (enabledCharacters_.isEmpty())
        return;
    const std::weak_ptr<AgentBrain> brain = agentBrain_;
    const std::weak_ptr<ConversationEngine> conversations = conversationEngine_;
    triggerEngine_.start(
        enabledCharacters_, settings_, characterStore_,
        [brain](std::shared_ptr<Character> character, QString context) {
            return thinkWith(brain, std::move(character), std::move(context));
        },
        [conversations](QList<std::shared_ptr<Character>> participants, QString context, qint64 maxTurns,
                        double pause) {
            if (const std::shared_ptr<ConversationEngine> engine = conversations.lock())
                engine->startConversation(std::move(participants), std::move(context), maxTurns, pause);
        });
    if (isInitialLaunch)
        triggerEngine_.fireStartupGreetings(enabledCharacters_);
}

bool AgentRuntime::someoneGreetsAtStartup() const {
    for (const std::shared_ptr<Character>& character : characterStore_->characters()) {
        const CharacterTriggerConfig config = CharacterTriggerConfig::load(character->directoryURL());
        if (config.enabled && config.startupGreeting)
            return true;
    }
    return false;
}

std::shared_ptr<AgentBrain> AgentRuntime::makeAgentBrain() const {
    return std::make_shared<AgentBrain>(providerStore_, viewModel_, panel_, settings_);
}

std::shared_ptr<ConversationEngine> AgentRuntime::makeConversationEngine() const {
    return std::make_shared<ConversationEngine>(providerStore_, viewModel_, panel_, settings_);
}

std::shared_ptr<ConversationEngine> AgentRuntime::conversationEngineForTest() {
    return conversationEngine_ ? conversationEngine_ : makeConversationEngine();
}

void AgentRuntime::handleTestConversationTrigger(const QList<std::shared_ptr<Character>>& participants,
                                                 const QString& context, int maxTurns, double pauseBetweenTurns) {
    if (participants.size() < 2)
        return;
    conversationEngineForTest()->startConversation(participants, context, maxTurns, pauseBetweenTurns);
}

void AgentRuntime::handleTestCharacterTrigger(const std::shared_ptr<Character>& character, const QString& context) {
    if (!character)
        return;
    // The cycle holds its brain until it ends; nothing waits for it here.
    const QList<QByteArray> noImages;
    if (agentBrain_) {
        agentBrain_->think(character, context, noImages);
        return;
    }
    // Before the agents start, a brain of the moment that skips like theirs
    // while a conversation talks (the editor's test conversation runs on an
    // engine of its own). Any engine tells whether one runs, and the cycle
    // asks before it first waits, so this one lives long enough.
    const std::shared_ptr<AgentBrain> brain = makeAgentBrain();
    const std::shared_ptr<ConversationEngine> conversations = makeConversationEngine();
    brain->conversationEngine = conversations;
    brain->think(character, context, noImages);
}
