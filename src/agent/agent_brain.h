#pragma once

#include "agent/agent_tool.h"

#include <QByteArray>
#include <QList>
#include <QLoggingCategory>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

Q_DECLARE_LOGGING_CATEGORY(lcAgentBrain)

class AgentPanel;
class Character;
class ConversationActivity;
class GameViewModel;
class ImageInjector;
class NotchOverlayViewModel;
class AppSettings;
class ProviderStore;
class SendOverlayTool;
class ShownMemories;

// How a think cycle went. `busy`: a conversation or another cycle had the
// user, and this one did not run.
enum class ThinkOutcome { finished, failed, busy, noProvider };

// One character thinks: with the user free, it resolves the character's model,
// loads its session, builds the prompt and the tools, runs the tool-use loop
// with streaming (the card opens as soon as the streamed arguments name a
// face), shows a text-only reply as a card, stores the new messages, compacts
// the session and writes a dataset line when enabled. One process-wide
// interaction lock makes cycles exclusive, whatever brain runs them.
// Main thread only; always held by a shared_ptr.
class AgentBrain : public std::enable_shared_from_this<AgentBrain> {
public:
    static constexpr int maxIterations = 20;
    static constexpr int maxTokens = 4096;
    // A text-only reply shorter than this is not shown.
    static constexpr qsizetype minimumFallbackLength = 6;

    // The collaborators outlive the brain and its cycles.
    AgentBrain(ProviderStore* providerStore, NotchOverlayViewModel* viewModel, AgentPanel* panel,
               AppSettings* settings);

    // Cycles are skipped while it reports a conversation.
    std::weak_ptr<const ConversationActivity> conversationEngine;
    // Handed to the game tool; none means games are not available.
    QPointer<GameViewModel> gameViewModel;

    // Never throws. A cycle that runs keeps its brain alive to its end.
    QCoro::Task<ThinkOutcome> think(std::shared_ptr<Character> character, QString triggerContext,
                                    QList<QByteArray> images);

    // ~/.zuvapp/workspace/, the characters' scratch folder; failures are ignored.
    static void ensureWorkspaceExists();

private:
    struct CycleTools {
        AgentTools tools;
        std::shared_ptr<SendOverlayTool> sendOverlay;
    };

    QCoro::Task<ThinkOutcome> runCycle(std::shared_ptr<Character> character, QString triggerContext,
                                       QList<QByteArray> images);
    CycleTools buildTools(const std::shared_ptr<Character>& character,
                          const std::shared_ptr<ImageInjector>& imageInjector,
                          const std::shared_ptr<ShownMemories>& shownMemories) const;

    ProviderStore* providerStore_;
    NotchOverlayViewModel* viewModel_;
    AgentPanel* panel_;
    AppSettings* settings_;
};
