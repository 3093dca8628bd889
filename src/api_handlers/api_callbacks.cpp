/*
 * Carries each decoded local API request into the app. The server's callbacks land here through
 * QPointer guards, so they do nothing once this object is destroyed. Overlay, chat and game
 * requests resolve their speaking character, stop or answer early when the lid is closed, and
 * record history. Chat, listen and game requests are long polls. Each stores what it started in
 * pollWork_ under the poll id of its APIReply, and its completion removes that entry. onWithdraw
 * uses the entry to take back the chat, compose handler or game when the poll is given up.
 */
#include "api_handlers/api_callbacks.h"

#include "characters/history_store.h"
#include "overlay/notch_overlay_view_model.h"
#include "panel/game_presenter.h"
#include "panel/panel_interaction.h"
#include "platform/display_state_monitor.h"
#include "state/app_settings.h"
#include "state/color.h"
#include "state/in_app_log.h"

#include <QPointer>

namespace {

const InAppLog logInfo(QStringLiteral("API"));

void recordCharacterMessage(const std::optional<QString>& speakerName, const CardContent& card) {
    // Nothing is recorded without a speaker name or with an empty message; a card with no accent
    // takes the default accent.
    if (!speakerName || card.message.isEmpty())
        return;
    HistoryStore::shared()->recordCharacterMessage(*speakerName, card.accentHex.value_or(Color::defaultAccentHex),
                                                   card.message, std::nullopt);
}

// The player's name is the character as the request spells it; what the
// request and its character leave open takes the game's defaults.
GameStart gameStart(GameType type, const GameAPIRequest& request, const std::optional<CharacterFace>& speaker) {
    // For example, a hangman request with no character, word or mode gets
    // defaultPlayerName(hangman), the hangman default accent, empty face data, an empty word and
    // "user_guesses" mode.
    return GameStart{
        .type = type,
        .characterName = request.character.value_or(defaultPlayerName(type)),
        .accentHex = request.accentHex.value_or(speaker ? speaker->accentHex : defaultAccentHex(type)),
        .faceData = speaker ? speaker->image.value_or(QByteArray()) : QByteArray(),
        .hangmanWord = request.hangmanWord.value_or(QString()),
        .hangmanMode = hangmanModeFromArgument(request.hangmanMode.value_or(QStringLiteral("user_guesses"))),
    };
}

// Calls `member` on the callbacks object while it lives.
template <typename... Args>
auto whileAlive(QPointer<APICallbacks> self, void (APICallbacks::*member)(Args...)) {
    // The pointer is checked at each call, not when the lambda is made, so callbacks stored by the
    // server become no-ops after this object is destroyed.
    return [self, member](Args... args) {
        if (self)
            (self.data()->*member)(std::forward<Args>(args)...);
    };
}

}  // namespace

APICallbacks::APICallbacks(NotchOverlayViewModel* viewModel, AppSettings* settings,
                           const CharacterStore* characterStore, GamePresenter* games, PanelInteraction* interaction,
                           QObject* parent)
    : QObject(parent),
      viewModel_(viewModel),
      settings_(settings),
      characters_(characterStore),
      games_(games),
      interaction_(interaction) {
}

LocalOverlayAPIServer::Callbacks APICallbacks::callbacks() {
    const QPointer<APICallbacks> self(this);
    return LocalOverlayAPIServer::Callbacks{
        .onOverlay = whileAlive(self, &APICallbacks::onOverlay),
        .onCollapse = whileAlive(self, &APICallbacks::onCollapse),
        .onClear = whileAlive(self, &APICallbacks::onClear),
        .onChat = whileAlive(self, &APICallbacks::onChat),
        .onListen = whileAlive(self, &APICallbacks::onListen),
        .onGame = whileAlive(self, &APICallbacks::onGame),
        .onCharacters = [self] { return self ? self->onCharacters() : QList<nlohmann::json>(); },
        .onWithdraw = whileAlive(self, &APICallbacks::onWithdraw),
    };
}

void APICallbacks::onOverlay(const OverlayAPIRequest& request) {
    if (DisplayStateMonitor::isLidClosed()) {
        logInfo(QStringLiteral("Suppressed overlay — lid closed"));
        return;
    }
    const std::optional<CharacterFace> speaker = characters_.speaker(request.character, request.face);
    const OneWayCardRequest card = request.toCard(speaker);
    viewModel_->apply(card, settings_->appearanceDuration(), 0.5);
    interaction_->bringPanelForward();
    recordCharacterMessage(request.speakerName(speaker), card);
}

void APICallbacks::onCollapse() {
    viewModel_->notification()->collapse();
    // A chat still waiting for its answer stays clickable.
    if (!interaction_->isSomethingActive())
        interaction_->disable();
}

void APICallbacks::onClear() {
    viewModel_->clear();
    if (!interaction_->isSomethingActive())
        interaction_->disable();
}

void APICallbacks::onChat(const ChatAPIRequest& request, APIReply reply) {
    if (DisplayStateMonitor::isLidClosed()) {
        logInfo(QStringLiteral("Auto-dismissed chat — lid closed"));
        // The empty answer ends the long poll at once, so the client does not wait for a chat that
        // is never shown.
        reply(QString());
        return;
    }
    const std::optional<CharacterFace> speaker = characters_.speaker(request.character, request.face);
    const ChatCardRequest card = request.toCard(speaker);
    recordCharacterMessage(request.speakerName(speaker), card);
    QPointer<APICallbacks> self(this);
    const quint64 pollId = reply.pollId();
    // The closure copies the reply and checks self only for its own bookkeeping, so the answer
    // still reaches the client after this object is gone. It removes the poll entry before
    // replying.
    const quint64 chatId = viewModel_->applyChat(card, [self, reply, pollId](const QString& answer) {
        if (self) {
            self->pollWork_.remove(pollId);
            self->interaction_->disable();
        }
        // Only a non-empty answer goes into history, but the reply is sent either way.
        if (!answer.isEmpty())
            HistoryStore::shared()->recordUserMessage(answer);
        reply(answer);
    });
    // Stored after applyChat returns, because only then is the chat id known.
    pollWork_.insert(pollId, ChatPoll{chatId});
    interaction_->bringPanelForward();
    // Makes the panel clickable so the user can answer; the completion closure turns that off
    // again.
    interaction_->enable();
}

void APICallbacks::onListen(APIReply reply) {
    QPointer<APICallbacks> self(this);
    const quint64 pollId = reply.pollId();
    const quint64 handlerId = viewModel_->compose()->addComposeHandler([self, reply, pollId](const QString& text) {
        if (self) {
            self->pollWork_.remove(pollId);
            self->interaction_->disable();
        }
        reply(text);
    });
    // Unlike chat, listen neither brings the panel forward nor enables it; the compose handler
    // waits for whatever the user sends next.
    pollWork_.insert(pollId, ListenPoll{handlerId});
}

void APICallbacks::onGame(const GameAPIRequest& request, APIReply reply) {
    const std::optional<GameType> type = gameTypeFromRawValue(request.game);
    if (!type) {
        // An unknown game name is answered at once, before the lid check, and nothing is stored in
        // pollWork_.
        reply(QStringLiteral("Error: unknown game '") + request.game + QLatin1Char('\''));
        return;
    }
    if (DisplayStateMonitor::isLidClosed()) {
        logInfo(QStringLiteral("Suppressed game — lid closed"));
        reply(QStringLiteral("Error: lid closed"));
        return;
    }
    const GameStart start = gameStart(*type, request, characters_.speaker(request.character, request.face));
    QPointer<APICallbacks> self(this);
    const quint64 pollId = reply.pollId();
    // The game is tracked by the poll id itself, which present also receives, so GamePoll needs no
    // fields and withdrawal hands pollId to games_->withdraw.
    pollWork_.insert(pollId, GamePoll{});
    games_->present(
        start,
        [self, reply, pollId](const GameResult& result) {
            // Here the reply goes first and the entry is removed afterwards; the reply is sent
            // even if this object no longer exists.
            reply(result.description());
            if (self)
                self->pollWork_.remove(pollId);
        },
        pollId);
}

QList<nlohmann::json> APICallbacks::onCharacters() const {
    return characters_.listing();
}

void APICallbacks::onWithdraw(quint64 pollId) {
    const auto work = pollWork_.constFind(pollId);
    if (work == pollWork_.constEnd())
        return;
    // Copied and erased before the work is undone, so each poll is withdrawn at most once; an
    // unknown id, such as that of a poll already answered, does nothing.
    const PollWork started = *work;
    pollWork_.erase(work);
    if (const auto* listen = std::get_if<ListenPoll>(&started))
        viewModel_->compose()->removeComposeHandler(listen->handlerId);
    else if (const auto* chat = std::get_if<ChatPoll>(&started))
        viewModel_->chat()->withdrawChat(chat->chatId);
    else
        games_->withdraw(pollId);
}

#include "moc_api_callbacks.cpp"
