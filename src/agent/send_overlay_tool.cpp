/*
 * Shows a one-way card in the character's name, waits until the overlay has played it out, then
 * pauses before returning. showEarly can open the card while the call's arguments are still
 * streaming in. execute reuses that card only when the executing call id equals the early one and
 * the card is still expanded and current; otherwise it shows a fresh card. earlyCallId_,
 * earlyCardId_ and executingCallId_ carry this state from the stream to the call, so
 * setExecutingCall must come before execute.
 */
#include "agent/send_overlay_tool.h"

#include "agent/agent_panel.h"
#include "agent/character_cards.h"
#include "agent/overlay_sequence_wait.h"
#include "agent/tool_arguments.h"
#include "characters/character.h"
#include "characters/history_store.h"
#include "core/sleep.h"
#include "overlay/notch_overlay_view_model.h"
#include "state/app_settings.h"

namespace {

// The same schema as send_chat without the proposed answers; both fields are required.
LLMToolParameters overlayParameters() {
    LLMToolParameters parameters;
    parameters.properties.emplace(
        QStringLiteral("message"),
        LLMPropertySchema{QStringLiteral("string"), QStringLiteral("The message to display in the overlay."), {}});
    parameters.properties.emplace(QStringLiteral("face"), cardFaceProperty());
    parameters.required = {QStringLiteral("face"), QStringLiteral("message")};
    return parameters;
}

}  // namespace

SendOverlayTool::SendOverlayTool(NotchOverlayViewModel* viewModel, AgentPanel* panel, AppSettings* settings,
                                 std::shared_ptr<Character> character)
    : AgentTool(QStringLiteral("send_overlay"),
                QStringLiteral("Send a one-way overlay message to the user. Use for greetings, reactions, or comments "
                               "that don't require a response."),
                overlayParameters(), ToolExecutionMode::sequential),
      viewModel_(viewModel),
      panel_(panel),
      settings_(settings),
      character_(std::move(character)) {
}

OneWayCardRequest SendOverlayTool::request(const QString& message, const QString& face) const {
    return OneWayCardRequest{CardContent::spokenBy(character_->withFace(face), message)};
}

void SendOverlayTool::show(const OneWayCardRequest& request) {
    // Applies the card with the configured appearance duration, then shows the panel so the card
    // is visible.
    viewModel_->apply(request, settings_->appearanceDuration(), 0.5);
    panel_->showPanel();
}

void SendOverlayTool::showEarly(const QString& callId, const QString& face, const QString& messageSoFar) {
    // The card opens with an empty message, and the streamed text fills it in.
    show(request(QString(), face));
    // After the card: the stream belongs to the card on show.
    viewModel_->notification()->setStreamingOverlayMessage(messageSoFar);
    earlyCallId_ = callId;
    // Stores the id of the card that show just made current, so isEarlyCardOnShow can later tell
    // whether another card has replaced it.
    earlyCardId_ = viewModel_->notification()->currentCard()->id;
}

void SendOverlayTool::endEarlyCard() {
    // Acts on the stored card id, not on whichever card is current.
    viewModel_->notification()->finishStreamingMessage(earlyCardId_);
}

bool SendOverlayTool::isEarlyCardOnShow() const {
    // False when no early card was opened or when the notch is collapsed.
    if (!earlyCallId_ || !viewModel_->notification()->isExpanded())
        return false;
    const std::optional<OverlayCard> current = viewModel_->notification()->currentCard();
    return current && current->id == earlyCardId_;
}

QCoro::Task<AgentToolResult> SendOverlayTool::execute(JSONObject arguments) {
    const std::optional<QString> message = stringArgument(arguments, QStringLiteral("message"));
    const std::optional<QString> face = stringArgument(arguments, QStringLiteral("face"));
    if (!message || !face)
        co_return AgentToolResult{QStringLiteral("Error: missing required parameters 'message' and 'face'."), true};

    HistoryStore::shared()->recordCharacterMessage(character_->name(), character_->accentHex(), *message, *face);
    // Another card may have taken the notch since this call's stream opened
    // its own: then the message gets a card of its own too.
    const bool ownCardOpen = executingCallId_ && executingCallId_ == earlyCallId_ && isEarlyCardOnShow();
    if (ownCardOpen) {
        // The full message replaces the partial streamed text on the same card.
        viewModel_->notification()->setStreamingOverlayMessage(*message);
    } else {
        viewModel_->notification()->setStreamingOverlayMessage(std::nullopt);
        show(request(*message, *face));
    }
    // Waits for the card to finish typing out on either path.
    co_await waitForOverlaySequence(viewModel_);
    if (ownCardOpen)
        endEarlyCard();
    else
        viewModel_->notification()->setStreamingOverlayMessage(std::nullopt);
    // A fixed pause of 1.5 s before the tool returns.
    co_await sleepFor(pauseAfterCard);
    co_return AgentToolResult{QStringLiteral("Message sent successfully.")};
}
