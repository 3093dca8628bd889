// Composed messages, the menus' test actions and the editor's test requests.
#include "app/app_delegate.h"

#include "panel/notch_panel_controller.h"
#include "state/log_store.h"
#include "characters/history_store.h"
#include "games/hangman_engine.h"

#include <QRandomGenerator>

#include <cstdio>

// Start failures and test actions leave one tagged line on the console.
void AppDelegate::printConsoleLine(const QString& line) {
    // Writes the line as UTF-8 and flushes at once, so it appears immediately even when stdout is
    // piped and block-buffered.
    std::fputs(qUtf8Printable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

// Prefers the character whose name exactly matches the fixed name, compared case-sensitively.
// Otherwise it takes the first stored character, or null when the store is empty.
std::shared_ptr<Character> AppDelegate::composeCharacter() const {
    const CharacterStore::CharacterList& characters = characterStore_.characters();
    for (const std::shared_ptr<Character>& character : characters)
        if (character->name() == QLatin1String("Zuv"))
            return character;
    return characters.isEmpty() ? nullptr : characters.first();
}

// These panel helpers are ignored until the panel controller exists, so calls made before
// createPanel have no effect.
void AppDelegate::bringPanelForward() {
    if (panelController_)
        panelController_->showPanel();
}

void AppDelegate::enablePanelInteraction() {
    // The interactive area is sized from the small-mode setting and the current card height.
    // Callers therefore enable interaction only after the view model holds its new card.
    if (panelController_)
        panelController_->enableInteraction(settings_.smallMode(), viewModel_.interactiveCardHeight());
}

void AppDelegate::disablePanelInteraction() {
    if (panelController_)
        panelController_->disableInteraction();
}

// Acts as a toggle: a call made while composing cancels the compose and ends interaction.
void AppDelegate::openCompose() {
    if (viewModel_.isComposeActive()) {
        viewModel_.cancelCompose();
        disablePanelInteraction();
        return;
    }
    const std::shared_ptr<Character> character = composeCharacter();
    // Opens the compose card with no image and the chosen character's name, or an empty name when
    // there are no characters.
    viewModel_.openCompose(nullptr, character ? character->name() : QString());
    bringPanelForward();
    enablePanelInteraction();
}

// Only non-empty text goes to history, but the text and images are posted to the configured talk
// endpoint even when the text is empty.
void AppDelegate::routeUserMessage(const QString& text, const QList<QByteArray>& images) {
    if (!text.isEmpty())
        HistoryStore::shared()->recordUserMessage(text);
    NotchOverlayViewModel::postToTalk(text, images, settings_.talkEndpointURL());
}

void AppDelegate::sendTestPayload() {
    viewModel_.showTestCard(settings_.appearanceDuration(), settings_);
    bringPanelForward();
}

void AppDelegate::sendTestChat() {
    QPointer<AppDelegate> self(this);
    // An answer of "maybe", in any case, chains a follow-up chat that keeps the panel interactive;
    // any other answer ends interaction. The console line prints even after the delegate is gone.
    viewModel_.showTestChat(settings_, [self](const QString& answer) {
        printConsoleLine(QStringLiteral("[Test Chat] User answered: ") + answer);
        if (!self)
            return;
        if (answer.toLower() == QLatin1String("maybe"))
            self->sendFollowUpChat();
        else
            self->disablePanelInteraction();
    });
    bringPanelForward();
    enablePanelInteraction();
}

void AppDelegate::sendFollowUpChat() {
    // Uses the test name color as both the name color and the accent.
    ChatAPIRequest request;
    request.name = settings_.testName();
    request.nameColor = settings_.testNameColorHex();
    request.message = QStringLiteral("Why ?");
    request.accentHex = settings_.testNameColorHex();
    QPointer<AppDelegate> self(this);
    viewModel_.applyChat(request, [self](const QString& answer) {
        if (self)
            self->disablePanelInteraction();
        printConsoleLine(QStringLiteral("[Test Chat follow-up] User answered: ") + answer);
    });
    bringPanelForward();
    enablePanelInteraction();
}

// Needs at least two characters. Even then it only prints the first two names and logs a warning;
// no conversation starts.
void AppDelegate::sendTestConversation() {
    const CharacterStore::CharacterList& characters = characterStore_.characters();
    if (characters.size() < 2) {
        printConsoleLine(QStringLiteral("[Test Conversation] Need at least 2 characters"));
        return;
    }
    printConsoleLine(QStringLiteral("[Test Conversation] Starting conversation between ") + characters[0]->name() +
              QStringLiteral(" & ") + characters[1]->name());
    LogStore::shared()->append(LogEntry::Level::warning, QStringLiteral("Conversation"),
                               QStringLiteral("Conversations cannot run: the agent runtime is not available"));
}

// Uses the fixed name and accent when the store is empty. Otherwise it takes the first character's
// name, accent and the raw bytes of its first face.
void AppDelegate::startTestGame(GameType type) {
    QString name = QStringLiteral("Zuv");
    QString accent = QStringLiteral("#7FD6FF");
    QByteArray face;
    if (!characterStore_.characters().isEmpty()) {
        const std::shared_ptr<Character>& first = characterStore_.characters().first();
        name = first->name();
        accent = first->accentHex();
        if (!first->faces().empty())
            face = first->faces().begin()->second;
    }
    gameViewModel_.settings = &settings_;
    answerEarlierGameStarter();
    QPointer<AppDelegate> self(this);
    gameViewModel_.completionHandler = [self](const GameResult& result) {
        printConsoleLine(QStringLiteral("[Test Game] ") + result.description());
        if (!self)
            return;
        self->viewModel_.endGame();
        self->disablePanelInteraction();
    };
    // Clears gamePollId_ so an API withdrawal for an earlier poll cannot dismiss this test game.
    gamePollId_.reset();
    switch (type) {
    case GameType::ticTacToe:
        gameViewModel_.startTicTacToe(name, accent, face);
        break;
    case GameType::snake:
        gameViewModel_.startSnake(name, accent, face);
        break;
    case GameType::hangman: {
        const QStringList& words = HangmanEngine::wordBank();
        // bounded(n) returns an index from 0 to n-1, so each word in the bank is equally likely.
        gameViewModel_.startHangman(words.at(QRandomGenerator::global()->bounded(int(words.size()))),
                                    HangmanMode::userGuesses, name, accent, face);
        break;
    }
    }
    viewModel_.startGame(&gameViewModel_);
    bringPanelForward();
    enablePanelInteraction();
}

void AppDelegate::testTicTacToe() { startTestGame(GameType::ticTacToe); }
void AppDelegate::testSnake() { startTestGame(GameType::snake); }
void AppDelegate::testHangman() { startTestGame(GameType::hangman); }

void AppDelegate::toggleSmallMode() { settings_.setSmallMode(!settings_.smallMode()); }
