#pragma once

#include "triggers/trigger_engine.h"

#include <QList>
#include <QString>

#include <memory>

class AgentBrain;
class AgentPanel;
class Character;
class CharacterStore;
class ConversationEngine;
class GameViewModel;
class NotchOverlayViewModel;
class AppSettings;
class ProviderStore;

// The characters' agents for the life of the app: the brain and the
// conversation engine of the last start, the trigger engine that makes the
// enabled characters speak through them, and the character editor's test
// runs. Every start replaces the objects of the one before; cycles and
// conversations already under way run to their end on their own references.
// Main thread only.
class AgentRuntime {
public:
    // The collaborators outlive the runtime.
    AgentRuntime(ProviderStore* providerStore, CharacterStore* characterStore, NotchOverlayViewModel* viewModel,
                 GameViewModel* gameViewModel, AgentPanel* panel, AppSettings* settings,
                 TriggerEngine::Environment environment);
    AgentRuntime(const AgentRuntime&) = delete;
    AgentRuntime& operator=(const AgentRuntime&) = delete;

    // Stops the agents of the last start and starts them anew from the
    // characters' trigger files: a brain and an engine always, the trigger
    // engine when a character is enabled, the startup greetings only at
    // launch.
    void startAgentsIfEnabled(bool isInitialLaunch);
    // Whether an enabled character greets at launch, read from the files.
    bool someoneGreetsAtStartup() const;

    // The character editor's "Test Now": one think cycle, on a brain of its
    // own while the agents are not started yet.
    void handleTestCharacterTrigger(const std::shared_ptr<Character>& character, const QString& context);
    // The character editor's "Test Conversation", on an engine of its own
    // while the agents are not started yet; nothing with fewer than two.
    void handleTestConversationTrigger(const QList<std::shared_ptr<Character>>& participants, const QString& context,
                                       int maxTurns, double pauseBetweenTurns);
    // The agents' engine, else a temporary one that lives as long as its
    // conversation.
    std::shared_ptr<ConversationEngine> conversationEngineForTest();

    TriggerEngine* triggerEngine() { return &triggerEngine_; }
    const std::shared_ptr<AgentBrain>& agentBrain() const { return agentBrain_; }
    const std::shared_ptr<ConversationEngine>& conversationEngine() const { return conversationEngine_; }
    // Characters handed to the trigger engine by the last start.
    const TriggerEngine::CharacterConfigs& enabledCharacters() const { return enabledCharacters_; }

private:
    std::shared_ptr<AgentBrain> makeAgentBrain() const;
    std::shared_ptr<ConversationEngine> makeConversationEngine() const;
    void startTriggers(bool isInitialLaunch);

    ProviderStore* providerStore_;
    CharacterStore* characterStore_;
    NotchOverlayViewModel* viewModel_;
    GameViewModel* gameViewModel_;
    AgentPanel* panel_;
    AppSettings* settings_;
    TriggerEngine triggerEngine_;
    TriggerEngine::CharacterConfigs enabledCharacters_;
    std::shared_ptr<AgentBrain> agentBrain_;
    std::shared_ptr<ConversationEngine> conversationEngine_;
};
