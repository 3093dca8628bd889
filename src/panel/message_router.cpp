/*
 * Routes what the user types on the compose card. openCompose is a toggle: with the card open it
 * cancels it and makes the panel click-through, otherwise it opens the card for the compose
 * character and makes the panel take clicks. routeUserMessage records the text in the history,
 * then posts it to the talk endpoint when no agent brain runs. Otherwise it starts a think cycle
 * for the compose character without waiting for it.
 */
#include "panel/message_router.h"

#include "agent/agent_brain.h"
#include "characters/character_store.h"
#include "characters/history_store.h"
#include "llm/talk_endpoint_client.h"
#include "overlay/notch_overlay_view_model.h"
#include "panel/panel_interaction.h"
#include "state/app_settings.h"
#include "state/log_store.h"
#include "triggers/agent_runtime.h"

namespace {

// The message is in the history either way; a cycle that did not take it
// leaves a warning, so it is not lost silently.
QCoro::Task<> deliver(std::shared_ptr<AgentBrain> brain, std::shared_ptr<Character> character, QString text,
                      QList<QByteArray> images) {
    // The fixed prefix tells the think cycle the text comes from the user directly, not from
    // another trigger.
    const QString context = QStringLiteral("master wants to talk to you directly: ") + text;
    const ThinkOutcome outcome = co_await brain->think(character, context, images);
    if (outcome == ThinkOutcome::busy)
        LogStore::shared()->append(LogEntry::Level::warning, QStringLiteral("Compose"),
                                   QStringLiteral("Message not delivered to %1: busy").arg(character->name()));
}

}  // namespace

MessageRouter::MessageRouter(NotchOverlayViewModel* viewModel, AppSettings* settings, CharacterStore* characterStore,
                             PanelInteraction* interaction, AgentRuntime* agents, QObject* parent)
    : QObject(parent),
      viewModel_(viewModel),
      settings_(settings),
      characterStore_(characterStore),
      interaction_(interaction),
      agents_(agents) {
}

std::shared_ptr<Character> MessageRouter::composeCharacter() const {
    const CharacterStore::CharacterList& characters = characterStore_->characters();
    for (const std::shared_ptr<Character>& character : characters)
        if (character->name() == QLatin1String("Zuv"))
            return character;
    // An empty store gives nullptr. openCompose then opens the card with an empty name, and
    // routeUserMessage drops the message when a brain runs.
    return characters.isEmpty() ? nullptr : characters.first();
}

void MessageRouter::openCompose() {
    // A second call while composing closes the card instead of reopening it.
    if (viewModel_->compose()->isComposeActive()) {
        viewModel_->compose()->cancelCompose();
        interaction_->disable();
        return;
    }
    const std::shared_ptr<Character> character = composeCharacter();
    viewModel_->openCompose(nullptr, character ? character->name() : QString());
    interaction_->bringPanelForward();
    interaction_->enable();
}

void MessageRouter::routeUserMessage(const QString& text, const QList<QByteArray>& images) {
    // An images-only message is not recorded in the history but is still sent on.
    if (!text.isEmpty())
        HistoryStore::shared()->recordUserMessage(text);
    // Composed messages go to the agents' think cycle once they run, else
    // to the talk endpoint.
    const std::shared_ptr<AgentBrain> brain = agents_->agentBrain();
    if (!brain) {
        TalkEndpointClient::post(text, images, settings_->talkEndpointURL());
        return;
    }
    // With a brain running but no characters, the message reaches only the history.
    if (const std::shared_ptr<Character> character = composeCharacter())
        deliver(brain, character, text, images);
}

#include "moc_message_router.cpp"
