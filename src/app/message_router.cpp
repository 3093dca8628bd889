/*
 * Routes the overlay's compose toggle and the user's outgoing messages. Opening compose picks a
 * character by name and makes the panel interactive; cancelling it disables interaction again.
 * Sent text is recorded in the shared history before the text and images are posted to the talk
 * endpoint from the settings.
 */
#include "app/message_router.h"

#include "app/panel_interaction.h"
#include "characters/character_store.h"
#include "characters/history_store.h"
#include "overlay/notch_overlay_view_model.h"
#include "state/overlay_settings.h"

MessageRouter::MessageRouter(NotchOverlayViewModel* viewModel, OverlaySettings* settings,
                             CharacterStore* characterStore, PanelInteraction* interaction, QObject* parent)
    : QObject(parent),
      viewModel_(viewModel),
      settings_(settings),
      characterStore_(characterStore),
      interaction_(interaction) {
}

// Picks the character named Zuv if the store has one, otherwise the first stored character, and
// null when the store is empty.
std::shared_ptr<Character> MessageRouter::composeCharacter() const {
    const CharacterStore::CharacterList& characters = characterStore_->characters();
    for (const std::shared_ptr<Character>& character : characters)
        if (character->name() == QLatin1String("Zuv"))
            return character;
    return characters.isEmpty() ? nullptr : characters.first();
}

void MessageRouter::openCompose() {
    // The same call toggles: a second request while compose is open cancels it and turns panel
    // interaction back off.
    if (viewModel_->isComposeActive()) {
        viewModel_->cancelCompose();
        interaction_->disable();
        return;
    }
    const std::shared_ptr<Character> character = composeCharacter();
    // With no characters at all, compose opens with an empty character name.
    viewModel_->openCompose(nullptr, character ? character->name() : QString());
    interaction_->bringPanelForward();
    interaction_->enable();
}

void MessageRouter::routeUserMessage(const QString& text, const QList<QByteArray>& images) {
    // Images without text are still posted, but only non-empty text goes into the history.
    if (!text.isEmpty())
        HistoryStore::shared()->recordUserMessage(text);
    NotchOverlayViewModel::postToTalk(text, images, settings_->talkEndpointURL());
}
