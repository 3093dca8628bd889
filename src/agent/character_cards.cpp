/*
 * Builds the face argument shared by the card tools and turns a chat card into an awaitable
 * question. The panel is shown and made clickable, and the card's answer callback makes the panel
 * click-through again and then fulfils the one-shot that the coroutine awaits.
 */
#include "agent/character_cards.h"

#include "agent/agent_panel.h"
#include "characters/character.h"
#include "core/one_shot.h"
#include "overlay/notch_overlay_view_model.h"
#include "state/app_settings.h"

LLMPropertySchema cardFaceProperty() {
    return {
        QStringLiteral("string"), QStringLiteral("The face/emotion to show. Must be one of the available faces."), {}};
}

QCoro::Task<QString> askOnChatCard(NotchOverlayViewModel* viewModel, AgentPanel* panel, const AppSettings* settings,
                                   ChatCardRequest request) {
    const OneShot<QString> answer;
    panel->showPanel();
    panel->enableInteraction(settings->smallMode(), viewModel->interactiveCardHeight());
    // Interaction is disabled before the answer is fulfilled, so the panel is click-through again
    // by the time the awaiting caller resumes.
    viewModel->applyChat(request, [panel, answer](const QString& text) {
        panel->disableInteraction();
        answer.fulfil(text);
    });
    co_return co_await answer;
}
