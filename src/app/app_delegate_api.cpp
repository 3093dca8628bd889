// The local API's callbacks: what a request does inside the app.
#include "app/app_delegate.h"

#include "panel/display_state_monitor.h"
#include "panel/notch_panel_controller.h"
#include "state/color.h"
#include "state/log_store.h"
#include "characters/history_store.h"
#include "core/json.h"
#include "games/hangman_mode.h"

#include <QRandomGenerator>

namespace {

// Writes one info-level entry to the shared log store under the given category; the callbacks
// below use it to record why a request was dropped instead of shown.
void logInfo(const QString& category, const QString& message) {
    LogStore::shared()->append(LogEntry::Level::info, category, message);
}

// Returns bytes only when text is present and is wholly valid base64. An absent string and any
// decoding error both give nullopt, because AbortOnBase64DecodingErrors rejects the whole input
// rather than decoding part of it. Callers can then fall back to an empty array with value_or.
std::optional<QByteArray> decodeBase64(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(text->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

}  // namespace

// Each lambda captures a QPointer to this delegate, not a raw pointer, so a request that arrives
// after the delegate is destroyed does nothing. In that case onCharacters answers an empty list,
// and any reply passed in is never called.
LocalOverlayAPIServer::Callbacks AppDelegate::apiCallbacks() {
    QPointer<AppDelegate> self(this);
    LocalOverlayAPIServer::Callbacks callbacks;
    callbacks.onOverlay = [self](const OverlayAPIRequest& request) {
        if (self)
            self->onOverlay(request);
    };
    callbacks.onCollapse = [self] {
        if (self)
            self->onCollapse();
    };
    callbacks.onClear = [self] {
        if (self)
            self->onClear();
    };
    callbacks.onChat = [self](const ChatAPIRequest& request, APIReply reply) {
        if (self)
            self->onChat(request, std::move(reply));
    };
    callbacks.onListen = [self](APIReply reply) {
        if (self)
            self->onListen(std::move(reply));
    };
    callbacks.onGame = [self](const GameAPIRequest& request, APIReply reply) {
        if (self)
            self->onGame(request, std::move(reply));
    };
    callbacks.onCharacters = [self] { return self ? self->onCharacters() : QList<nlohmann::json>(); };
    callbacks.onWithdraw = [self](quint64 pollId) {
        if (self)
            self->onWithdraw(pollId);
    };
    return callbacks;
}

// Matches the name case-insensitively and returns the first match in store order. A given face
// name is lowercased before lookup. Without one, a random face is picked by advancing an iterator
// a bounded number of steps: with three faces, bounded(3) yields 0, 1 or 2. A character with no
// faces resolves with no image, and no match gives nullopt.
std::optional<AppDelegate::ResolvedCharacter> AppDelegate::resolveCharacter(const QString& name,
                                                                           const std::optional<QString>& face) const {
    const QString wanted = name.toLower();
    for (const std::shared_ptr<Character>& character : characterStore_.characters()) {
        if (character->name().toLower() != wanted)
            continue;
        std::optional<QString> image;
        if (face) {
            image = character->getFaceBase64(face->toLower());
        } else if (!character->faces().empty()) {
            auto it = character->faces().begin();
            std::advance(it, QRandomGenerator::global()->bounded(int(character->faces().size())));
            image = character->getFaceBase64(it->first);
        }
        return ResolvedCharacter{character->name(), character->accentHex(), image};
    }
    return std::nullopt;
}

// Fills only the display fields the caller left empty, so explicit fields always win. The
// character's accent serves as both nameColor and accentHex. An absent or unknown character
// returns the request unchanged.
template <typename Request>
Request AppDelegate::completedFromCharacter(Request request) const {
    if (!request.character)
        return request;
    const std::optional<ResolvedCharacter> resolved = resolveCharacter(*request.character, request.face);
    if (!resolved)
        return request;
    if (!request.name)
        request.name = resolved->name;
    if (!request.nameColor)
        request.nameColor = resolved->accentHex;
    if (!request.accentHex)
        request.accentHex = resolved->accentHex;
    if (!request.imageBase64)
        request.imageBase64 = resolved->imageBase64;
    return request;
}

// Records nothing unless both a name and a non-empty message are present. A missing accent falls
// back to the default accent constant.
void AppDelegate::recordCharacterMessage(const std::optional<QString>& name, const std::optional<QString>& accentHex,
                                         const std::optional<QString>& message) {
    if (!name || !message || message->isEmpty())
        return;
    HistoryStore::shared()->recordCharacterMessage(*name, accentHex.value_or(QLatin1String(Color::defaultAccentHex)),
                                                   *message, std::nullopt);
}

// With the lid closed, the overlay is logged and dropped, and nothing is shown or recorded.
// Otherwise the completed request, not the raw one, is applied and recorded, so history gets the
// character's resolved name and accent.
void AppDelegate::onOverlay(const OverlayAPIRequest& request) {
    if (DisplayStateMonitor::isLidClosed()) {
        logInfo(QStringLiteral("API"), QStringLiteral("Suppressed overlay — lid closed"));
        return;
    }
    const OverlayAPIRequest completed = completedFromCharacter(request);
    viewModel_.apply(completed, settings_.appearanceDuration(), 0.5);
    bringPanelForward();
    recordCharacterMessage(completed.name, completed.accentHex, completed.message);
}

void AppDelegate::onCollapse() {
    viewModel_.collapse();
    // A chat still waiting for its answer stays clickable.
    if (!isSomethingActive())
        disablePanelInteraction();
}

void AppDelegate::onClear() {
    viewModel_.clear();
    if (!isSomethingActive())
        disablePanelInteraction();
}

// A chat holds its reply until the user answers. With the lid closed it answers at once with an
// empty string, so the caller is not left waiting. The message goes to history before the card
// appears.
void AppDelegate::onChat(const ChatAPIRequest& request, APIReply reply) {
    if (DisplayStateMonitor::isLidClosed()) {
        logInfo(QStringLiteral("API"), QStringLiteral("Auto-dismissed chat — lid closed"));
        reply(QString());
        return;
    }
    const ChatAPIRequest completed = completedFromCharacter(request);
    recordCharacterMessage(completed.name, completed.accentHex, completed.message);
    QPointer<AppDelegate> self(this);
    const quint64 pollId = reply.pollId();
    // The answer callback removes the poll entry and disables interaction only while the delegate
    // lives, but it always sends the reply. An empty answer is not recorded as a user message.
    const quint64 chatId = viewModel_.applyChat(completed, [self, reply, pollId](const QString& answer) {
        if (self) {
            self->pollWork_.remove(pollId);
            self->disablePanelInteraction();
        }
        if (!answer.isEmpty())
            HistoryStore::shared()->recordUserMessage(answer);
        reply(answer);
    });
    // Maps the poll to the chat id that applyChat just returned, so a later onWithdraw for this
    // poll can withdraw the card.
    pollWork_.insert(pollId, ChatPoll{chatId});
    bringPanelForward();
    enablePanelInteraction();
}

// Waits for the next composed message without showing or enabling the panel itself. The handler id
// is stored so onWithdraw can unregister it.
void AppDelegate::onListen(APIReply reply) {
    QPointer<AppDelegate> self(this);
    const quint64 pollId = reply.pollId();
    const quint64 handlerId = viewModel_.addComposeHandler([self, reply, pollId](const QString& text) {
        if (self) {
            self->pollWork_.remove(pollId);
            self->disablePanelInteraction();
        }
        reply(text);
    });
    pollWork_.insert(pollId, ListenPoll{handlerId});
}

void AppDelegate::onGame(const GameAPIRequest& request, APIReply reply) {
    static const QHash<QString, GameType> games = {{QStringLiteral("tic_tac_toe"), GameType::ticTacToe},
                                                   {QStringLiteral("snake"), GameType::snake},
                                                   {QStringLiteral("hangman"), GameType::hangman}};
    // An unknown game name is checked before the lid state, so a bad name gets its error even when
    // the lid is closed.
    const auto game = games.constFind(request.game);
    if (game == games.constEnd()) {
        reply(QStringLiteral("Error: unknown game '") + request.game + QLatin1Char('\''));
        return;
    }
    if (DisplayStateMonitor::isLidClosed()) {
        logInfo(QStringLiteral("API"), QStringLiteral("Suppressed game — lid closed"));
        reply(QStringLiteral("Error: lid closed"));
        return;
    }
    // An explicit accent beats the character's. The face image arrives as base64 and is decoded to
    // raw bytes; an absent or malformed image becomes an empty array.
    std::optional<QString> accent = request.accentHex;
    QByteArray faceData;
    if (request.character) {
        if (const std::optional<ResolvedCharacter> resolved = resolveCharacter(*request.character, request.face)) {
            if (!accent)
                accent = resolved->accentHex;
            faceData = decodeBase64(resolved->imageBase64).value_or(QByteArray());
        }
    }
    // Must run before completionHandler is replaced, so the running game is dismissed while the
    // handler still belongs to its own starter.
    answerEarlierGameStarter();
    QPointer<AppDelegate> self(this);
    const quint64 pollId = reply.pollId();
    // The handler sends the reply first, even if the delegate is gone. It clears gamePollId_ only
    // if that still names this poll, so the id of a newer game is kept.
    gameViewModel_.completionHandler = [self, reply, pollId](const GameResult& result) {
        reply(result.description());
        if (!self)
            return;
        self->pollWork_.remove(pollId);
        if (self->gamePollId_ == pollId)
            self->gamePollId_.reset();
        self->viewModel_.endGame();
        self->disablePanelInteraction();
    };
    // GamePoll carries no id. Withdrawing a game instead checks gamePollId_, which names the one
    // poll that owns the running game.
    pollWork_.insert(pollId, GamePoll{});
    gamePollId_ = pollId;
    // Each game has its own default name and accent. For hangman, an omitted word becomes an empty
    // string and an omitted mode becomes the user_guesses argument.
    switch (*game) {
    case GameType::ticTacToe:
        gameViewModel_.startTicTacToe(request.character.value_or(QStringLiteral("Game")),
                                      accent.value_or(QStringLiteral("#7FD6FF")), faceData);
        break;
    case GameType::snake:
        gameViewModel_.startSnake(request.character.value_or(QStringLiteral("Snake")),
                                  accent.value_or(QStringLiteral("#4ADE80")), faceData);
        break;
    case GameType::hangman:
        gameViewModel_.startHangman(request.hangmanWord.value_or(QString()),
                                    hangmanModeFromArgument(request.hangmanMode.value_or(QStringLiteral("user_guesses"))),
                                    request.character.value_or(QStringLiteral("Hangman")),
                                    accent.value_or(QStringLiteral("#FBBF24")), faceData);
        break;
    }
    viewModel_.startGame(&gameViewModel_);
    bringPanelForward();
    enablePanelInteraction();
}

// Lists each character as an object with its name, accent and face names, which are the keys of
// its faces map, in store order. Face images are left out.
QList<nlohmann::json> AppDelegate::onCharacters() const {
    QList<nlohmann::json> list;
    for (const std::shared_ptr<Character>& character : characterStore_.characters()) {
        nlohmann::json faces = nlohmann::json::array();
        for (const auto& face : character->faces())
            faces.push_back(face.first);
        list.append(nlohmann::json{{"name", character->name()}, {"accent_hex", character->accentHex()}, {"faces", faces}});
    }
    return list;
}

// Unknown or already-finished poll ids are ignored. The entry is copied and erased before acting,
// so the variant stays valid, and a callback that runs during the withdrawal finds no entry left
// to remove. A game poll dismisses only if it still owns the running game.
void AppDelegate::onWithdraw(quint64 pollId) {
    const auto work = pollWork_.constFind(pollId);
    if (work == pollWork_.constEnd())
        return;
    const PollWork started = *work;
    pollWork_.erase(work);
    if (const auto* listen = std::get_if<ListenPoll>(&started)) {
        viewModel_.removeComposeHandler(listen->handlerId);
    } else if (const auto* chat = std::get_if<ChatPoll>(&started)) {
        viewModel_.withdrawChat(chat->chatId);
    } else if (gamePollId_ == pollId && gameViewModel_.activeGame()) {
        gameViewModel_.dismiss();
    }
}

// A new game replaces the running one: its starter gets the result so far
// now instead of waiting for a time-out.
void AppDelegate::answerEarlierGameStarter() {
    // Dismisses only when a game is active and a starter is waiting on a completion handler;
    // otherwise it does nothing.
    if (gameViewModel_.activeGame() && gameViewModel_.completionHandler)
        gameViewModel_.dismiss();
}
