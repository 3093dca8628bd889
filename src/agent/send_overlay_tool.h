#pragma once

#include "agent/agent_tool.h"
#include "overlay/one_way_card_request.h"

#include <QString>
#include <QUuid>

#include <chrono>
#include <memory>
#include <optional>

class AgentPanel;
class Character;
class NotchOverlayViewModel;
class AppSettings;

// "send_overlay": a one-way card in the character's name with the face the
// model chose; returns once the card has typed its text out. While the model
// is still streaming a call's arguments the card can open early and type the
// message as it arrives; the call then finishes that same card.
class SendOverlayTool : public AgentTool {
public:
    static constexpr std::chrono::milliseconds pauseAfterCard{1500};

    // The collaborators outlive every tool.
    SendOverlayTool(NotchOverlayViewModel* viewModel, AgentPanel* panel, AppSettings* settings,
                    std::shared_ptr<Character> character);

    QCoro::Task<AgentToolResult> execute(JSONObject arguments) override;

    // The streamed arguments of call `callId` have named their face: its card
    // opens now, empty but for `messageSoFar`, which the caller extends
    // through the view model's streamed text while the card stays its own.
    void showEarly(const QString& callId, const QString& face, const QString& messageSoFar);
    bool isEarlyCardOnShow() const;
    // The stream of the early card ends, the text that arrived staying on
    // it as its own; the cycle does this whichever way it ends.
    void endEarlyCard();
    // The call about to run, so that only the call whose stream opened the
    // card finishes it; none for calls the model did not stream.
    void setExecutingCall(const std::optional<QString>& callId) { executingCallId_ = callId; }

private:
    OneWayCardRequest request(const QString& message, const QString& face) const;
    void show(const OneWayCardRequest& request);

    NotchOverlayViewModel* viewModel_;
    AgentPanel* panel_;
    AppSettings* settings_;
    std::shared_ptr<Character> character_;

    std::optional<QString> earlyCallId_;
    QUuid earlyCardId_;
    std::optional<QString> executingCallId_;
};
