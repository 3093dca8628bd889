/*
 * Menu test actions that drive the overlay the way real requests do, printing their outcomes to
 * the console. A test chat answered "maybe" in any letter case opens a follow-up chat; any other
 * answer releases the panel. The test conversation uses the first two stored characters. Test
 * games go through GamePresenter with the first character and, for hangman, a random word from the
 * engine's bank. Callbacks hold a QPointer, so after this object is gone they only print.
 */
#include "panel/test_actions.h"

#include "characters/character_store.h"
#include "core/console_line.h"
#include "games/game_result.h"
#include "games/hangman_engine.h"
#include "overlay/notch_overlay_view_model.h"
#include "panel/game_presenter.h"
#include "panel/panel_interaction.h"
#include "state/app_settings.h"
#include "state/color.h"
#include "triggers/agent_runtime.h"
#include "triggers/conversation_engine.h"
#include "triggers/test_conversation.h"

#include <QPointer>
#include <QRandomGenerator>

TestActions::TestActions(NotchOverlayViewModel* viewModel, AppSettings* settings, CharacterStore* characterStore,
                         GamePresenter* games, PanelInteraction* interaction, AgentRuntime* agents, QObject* parent)
    : QObject(parent),
      viewModel_(viewModel),
      settings_(settings),
      characterStore_(characterStore),
      games_(games),
      interaction_(interaction),
      agents_(agents) {
}

void TestActions::sendTestPayload() {
    // Only brought forward, not enabled: the test card stays click-through.
    viewModel_->showTestCard(settings_->appearanceDuration(), *settings_);
    interaction_->bringPanelForward();
}

void TestActions::sendTestChat() {
    QPointer<TestActions> self(this);
    viewModel_->showTestChat(*settings_, [self](const QString& answer) {
        printConsoleLine(QStringLiteral("[Test Chat] User answered: ") + answer);
        if (!self)
            return;
        // Lower-casing first lets "Maybe" and "MAYBE" count as well.
        if (answer.toLower() == QLatin1String("maybe"))
            self->sendFollowUpChat();
        else
            self->interaction_->disable();
    });
    interaction_->bringPanelForward();
    interaction_->enable();
}

void TestActions::sendFollowUpChat() {
    ChatCardRequest request;
    request.name = settings_->testName();
    request.message = QStringLiteral("Why ?");
    request.nameColorHex = settings_->testNameColorHex();
    // Name and accent share the test colour, as on the settings-built cards.
    request.accentHex = settings_->testNameColorHex();
    QPointer<TestActions> self(this);
    viewModel_->applyChat(request, [self](const QString& answer) {
        if (self)
            self->interaction_->disable();
        printConsoleLine(QStringLiteral("[Test Chat follow-up] User answered: ") + answer);
    });
    interaction_->bringPanelForward();
    interaction_->enable();
}

void TestActions::sendTestConversation() {
    const CharacterStore::CharacterList& characters = characterStore_->characters();
    // With fewer than two characters only a console line is printed and no conversation starts.
    if (characters.size() < 2) {
        printConsoleLine(QStringLiteral("[Test Conversation] Need at least 2 characters"));
        return;
    }
    printConsoleLine(QStringLiteral("[Test Conversation] Starting conversation between ") + characters[0]->name() +
                     QStringLiteral(" & ") + characters[1]->name());
    // Exactly the first two characters take part, whatever the store holds beyond them.
    agents_->conversationEngineForTest()->startConversation(characters.mid(0, 2),
                                                            QString::fromUtf8(TestConversation::context),
                                                            TestConversation::turns, TestConversation::pauseSeconds);
}

// Played against the first character, or Zuv in the default accent.
void TestActions::startTestGame(GameType type) {
    // These defaults stand when the store is empty; every other field keeps GameStart's own
    // default.
    GameStart start{.type = type, .characterName = QStringLiteral("Zuv"), .accentHex = Color::defaultAccentHex};
    if (!characterStore_->characters().isEmpty()) {
        const std::shared_ptr<Character>& first = characterStore_->characters().first();
        start.characterName = first->name();
        start.accentHex = first->accentHex();
        if (!first->faces().empty())
            start.faceData = first->faces().begin()->second;
    }
    if (type == GameType::hangman) {
        const QStringList& words = HangmanEngine::wordBank();
        // bounded(n) yields an index from 0 to n - 1, so any word in the bank can be picked.
        start.hangmanWord = words.at(QRandomGenerator::global()->bounded(int(words.size())));
    }
    // No poll id is passed, so withdraw never ends a test game; only play or a later present does.
    games_->present(start, [](const GameResult& result) {
        printConsoleLine(QStringLiteral("[Test Game] ") + result.description());
    });
}

void TestActions::testTicTacToe() {
    startTestGame(GameType::ticTacToe);
}
void TestActions::testSnake() {
    startTestGame(GameType::snake);
}
void TestActions::testHangman() {
    startTestGame(GameType::hangman);
}

#include "moc_test_actions.cpp"
