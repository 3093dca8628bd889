#pragma once

#include "agent/agent_tool.h"
#include "agent/conversation_activity.h"
#include "core/cancel_token.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

class AgentPanel;
class Character;
class GameViewModel;
class NotchOverlayViewModel;
class AppSettings;
class ProviderStore;
class TranscriptRef;

// Short exchanges between characters in the notch while the user watches.
// The participants speak in list order, one tool-use loop each turn, through
// "reply_to", "end_conversation" and "start_game"; the user ends the exchange
// by dismissing its card. One conversation runs at a time in the whole
// process, whichever engine started it: the app makes engines anew when
// agents restart, and an old engine's conversation runs on to its end.
// Main thread only; always held by a shared_ptr.
class ConversationEngine : public ConversationActivity, public std::enable_shared_from_this<ConversationEngine> {
public:
    static constexpr int maxIterations = 5;
    static constexpr int maxTokens = 4096;
    // Limits of what a hand-edited trigger file can ask for.
    static constexpr qint64 maxTurnsLimit = 100;
    static constexpr std::chrono::seconds maxPauseBetweenTurns{60};
    // A text-only reply shorter than this is not shown.
    static constexpr qsizetype minimumFallbackLength = 6;

    // The collaborators outlive the engine and its conversations.
    ConversationEngine(ProviderStore* providerStore, NotchOverlayViewModel* viewModel, AgentPanel* panel,
                       AppSettings* settings);

    // Handed to the game tool; none means games are not available.
    QPointer<GameViewModel> gameViewModel;

    // True from the moment a conversation is accepted until its run has
    // ended, whichever engine runs it.
    bool isConversationActive() const override;
    static bool isAnyConversationRunning();

    // Accepts the conversation and returns at once while it runs; refused
    // with fewer than two participants or while one runs. `maxTurns` is read
    // within 0–100 and the pause within 0–60 s.
    void startConversation(QList<std::shared_ptr<Character>> participants, QString context, qint64 maxTurns,
                           double pauseBetweenTurns);

    // The user dismissed the conversation: its card closes now, the model
    // call under way is dropped, and the run ends at once after the tool
    // under way, if any.
    void cancel();

private:
    struct Conversation;
    enum class TurnOutcome { spoke, skipped, ended };

    QCoro::Task<> runConversation(std::shared_ptr<Conversation> conversation);
    QCoro::Task<TurnOutcome> runTurn(std::shared_ptr<Conversation> conversation, qint64 turn);
    void finish(const Conversation& conversation);
    AgentTools buildConversationTools(const std::shared_ptr<Character>& speaker, int participantIndex,
                                      const Conversation& conversation) const;

    ProviderStore* providerStore_;
    NotchOverlayViewModel* viewModel_;
    AgentPanel* panel_;
    AppSettings* settings_;
    // Of the conversation this engine runs; gone once cancelled.
    std::optional<CancelSource> cancelSource_;
};
