#pragma once

#include "agent/agent_tool.h"
#include "core/cancel_token.h"

#include <chrono>
#include <memory>
#include <optional>

class AgentPanel;
class Character;
class NotchOverlayViewModel;
class AppSettings;
class TranscriptRef;

// The speaker of one turn and where its words go. The collaborators outlive
// the conversation.
struct ConversationSpeaker {
    NotchOverlayViewModel* viewModel = nullptr;
    AgentPanel* panel = nullptr;
    AppSettings* settings = nullptr;
    std::shared_ptr<Character> character;
    // The speaker's place in the participant list.
    int participantIndex = 0;
    int participantCount = 0;
    std::shared_ptr<TranscriptRef> transcript;
    // The conversation's: once it is cancelled no card opens and the fixed
    // pauses end early.
    CancelToken cancel;
};

// What "reply_to" and "end_conversation" share: the speaker's card, placed by
// its seat in the conversation, its line in the transcript and the history,
// and the wait while it is read.
class ConversationMessageTool : public AgentTool {
public:
    static constexpr std::chrono::milliseconds pauseAfterCard{1500};

    // Where the face stands on the card: the speakers spread evenly across it.
    static double imagePosition(int participantIndex, int participantCount);

protected:
    ConversationMessageTool(QString name, QString description, LLMToolParameters parameters,
                            ConversationSpeaker speaker);

    const ConversationSpeaker& speaker() const { return speaker_; }

    // Shows the card (with the face's image when the speaker has that face),
    // records it and returns once it has been read. False, with nothing
    // shown, when the conversation was cancelled.
    QCoro::Task<bool> say(QString message, std::optional<QString> face);

    // What a tool reports when the conversation was cancelled under it.
    static AgentToolResult dismissed();

private:
    ConversationSpeaker speaker_;
};
