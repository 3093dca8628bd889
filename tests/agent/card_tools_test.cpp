/*
 * Exercises the overlay, chat and start-game tools, together with the image injector and overlay
 * wait, against a real view model, settings and game model inside a temporary home, with a
 * RecordingPanel standing in for the panel. run() blocks on a tool's execute. A user's response is
 * simulated before the call, through signals connected with timers, answerNextChat or a
 * CardReader. All three tools share one character, view model and panel, so each test checks which
 * card or game ends up on screen. Checks cover argument validation, history entries, panel
 * interactivity, early streamed cards, pasted images, wait timing and game results.
 */
#include "agent/image_injector.h"
#include "agent/overlay_sequence_wait.h"
#include "agent/send_chat_tool.h"
#include "agent/send_overlay_tool.h"
#include "agent/start_game_tool.h"
#include "agent_fixtures.h"
#include "characters/history_store.h"
#include "games/game_view_model.h"
#include "llm/llm_test_helpers.h"
#include "state/app_settings.h"
#include "support/temp_home.h"
#include "support/wait_until.h"

#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

class CardTools : public ::testing::Test {
protected:
    // Blocks until the tool's coroutine finishes and rethrows its failure, so tests read the
    // result like a plain call.
    AgentToolResult run(AgentTool& tool, const JSONObject& args) { return waitOrThrow(tool.execute(args)); }

    TempHome home;
    NotchOverlayViewModel viewModel;
    AppSettings settings;
    RecordingPanel panel;
    GameViewModel games{GameTimings{0ms, 5ms, 300ms, 0ms, 0ms, 0ms}};
    std::shared_ptr<Character> character = makeCharacter(QStringLiteral("Zuv"), {QStringLiteral("happy")});
    std::shared_ptr<ImageInjector> injector = std::make_shared<ImageInjector>();
    SendOverlayTool overlay{&viewModel, &panel, &settings, character};
    // The chat tool shares the injector with the test, which reads the images it hands over.
    SendChatTool chat{&viewModel, &panel, &settings, character, injector};
    StartGameTool game{&viewModel, &panel, &settings, character, &games};
};

// A message of the wrong type gets the same error as a missing one. Game names are matched by
// case, so "Snake" is unknown even though "snake" is valid.
TEST_F(CardTools, ArgumentsOfTheWrongTypeAreRefusedBeforeAnythingShows) {
    const QString cardError = QStringLiteral("Error: missing required parameters 'message' and 'face'.");
    const QString gameError = QStringLiteral("Error: missing required parameters 'game' and 'face'.");
    struct Case {
        AgentTool* tool;
        JSONObject args;
        QString text;
    };
    const Case cases[] = {
        {&overlay, arguments({{"message", JSONValue(3)}, {"face", JSONValue("happy")}}), cardError},
        {&overlay, arguments({{"message", JSONValue("Hi")}}), cardError},
        {&chat, arguments({{"face", JSONValue("happy")}}), cardError},
        {&game, arguments({{"game", JSONValue("snake")}}), gameError},
        {&game, arguments({{"game", JSONValue("Snake")}, {"face", JSONValue("happy")}}),
         QStringLiteral("Error: unknown game 'Snake'. Valid games: tic_tac_toe, snake, hangman.")},
    };
    // The history size is noted first so the test can prove refused calls add no entry.
    const qsizetype history = HistoryStore::shared()->entries().size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(run(*c.tool, c.args), (AgentToolResult{c.text, true, false}));
    }
    EXPECT_EQ(HistoryStore::shared()->entries().size(), history);
    // None of the three card kinds may be showing after any refusal.
    EXPECT_FALSE(viewModel.notification()->currentCard() || viewModel.chat()->isChatActive() ||
                 viewModel.game()->isGameActive());

    // Without a game model the tool refuses even valid arguments, with an error result that does
    // not end the run.
    StartGameTool noGames{&viewModel, &panel, &settings, character, nullptr};
    EXPECT_EQ(run(noGames, arguments({{"game", JSONValue("snake")}, {"face", JSONValue("happy")}})),
              (AgentToolResult{QStringLiteral("Error: game system not available."), true, false}));
}

// Model texts never speak of a notch: the app has none on Linux.
TEST_F(CardTools, TheGameToolDescribesTheWidgetAtTheTopOfTheScreen) {
    EXPECT_EQ(game.description(),
              QStringLiteral("Start a mini-game with the user. The game runs in a small widget at the top of the "
                             "screen. You will receive the result when the game ends. Use this to have fun with the "
                             "user!"));
}

// A card somebody else opened is not this call's: the message gets its own.
TEST_F(CardTools, OverlayShowsItsOwnCardOverAnOpenOneAndWaitsForItsText) {
    // A card opened outside the tool is already current when the tool runs.
    viewModel.apply(OneWayCardRequest{{.message = QStringLiteral("From a script")}}, 6, 0.5);
    const QUuid scriptCard = viewModel.notification()->currentCard()->id;
    CardReader reader(viewModel);
    const AgentToolResult result =
        run(overlay, arguments({{"message", JSONValue("Mine")}, {"face", JSONValue("HAPPY")}}));
    EXPECT_EQ(result, (AgentToolResult{QStringLiteral("Message sent successfully.")}));
    EXPECT_NE(viewModel.notification()->currentCard()->id, scriptCard);
    EXPECT_EQ(viewModel.notification()->currentCard()->message, QStringLiteral("Mine"));
    // The face is given as "HAPPY" while the character only has "happy", yet an image is found.
    // History keeps the face name exactly as given.
    EXPECT_TRUE(viewModel.notification()->currentCard()->imageData.has_value()) << "faces are looked up in lower case";
    EXPECT_EQ(panel.shown, 1);
    EXPECT_EQ(HistoryStore::shared()->entries().last().faceName, QStringLiteral("HAPPY"));
}

// Its early card is finished only by the very call that streamed it.
TEST_F(CardTools, EarlyCardIsFinishedOnlyByItsOwnCall) {
    CardReader reader(viewModel);
    // An early card starts with an empty message and shows the streamed fragment as its streaming
    // text.
    overlay.showEarly(QStringLiteral("call-1"), QStringLiteral("happy"), QStringLiteral("Hel"));
    const QUuid early = viewModel.notification()->currentCard()->id;
    EXPECT_EQ(viewModel.notification()->currentCard()->message, QString());
    EXPECT_EQ(viewModel.notification()->streamingOverlayMessage(), QStringLiteral("Hel"));

    // A different executing call id means the early card is not reused and a new card replaces it.
    overlay.setExecutingCall(QStringLiteral("call-2"));
    run(overlay, arguments({{"message", JSONValue("Other")}, {"face", JSONValue("happy")}}));
    EXPECT_NE(viewModel.notification()->currentCard()->id, early);
    EXPECT_EQ(viewModel.notification()->currentCard()->message, QStringLiteral("Other"));

    // When the executing call matches the one that streamed it, the same card gets the final
    // message and its streaming text is cleared.
    overlay.showEarly(QStringLiteral("call-3"), QStringLiteral("happy"), QString());
    const QUuid own = viewModel.notification()->currentCard()->id;
    overlay.setExecutingCall(QStringLiteral("call-3"));
    run(overlay, arguments({{"message", JSONValue("Hello")}, {"face", JSONValue("happy")}}));
    EXPECT_EQ(viewModel.notification()->currentCard()->id, own);
    EXPECT_EQ(viewModel.notification()->currentCard()->message, QStringLiteral("Hello"));
    EXPECT_EQ(viewModel.notification()->streamingOverlayMessage(), std::nullopt);
}

TEST_F(CardTools, ChatReturnsTheAnswerAndKeepsPastedImagesForTheNextCall) {
    const QString imagesNote =
        QStringLiteral("The user also pasted image(s) — they will be visible to you in the next message.");
    struct Case {
        const char* name;
        QString answer;
        int images;
        bool hardDismiss;
        AgentToolResult result;
    };
    // Hard dismissal needs the setting on and neither text nor images. With images only it reports
    // the images, and the plain "dismissed" case has the setting off. Only the hard dismissal ends
    // the run (third field true).
    const Case cases[] = {
        {"answer", QStringLiteral("Sure"), 0, true, {QStringLiteral("User answered: Sure")}},
        {"dismissed", QString(), 0, false, {QStringLiteral("User dismissed the chat (no answer).")}},
        {"hard_dismissed",
         QString(),
         0,
         true,
         {QStringLiteral("User dismissed the chat. [HARD DISMISS — interaction terminated]"), false, true}},
        {"answer_with_images",
         QStringLiteral("Look"),
         2,
         false,
         {QStringLiteral("User answered: Look — ") + imagesNote}},
        {"images_only", QString(), 1, true, {QStringLiteral("User sent image(s) without text. ") + imagesNote}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.setHardDismiss(c.hardDismiss);
        // Pending images are cleared for each case so the count below reflects only this case's
        // paste.
        injector->setPendingImages({});
        answerNextChat(viewModel, c.answer, QList<QByteArray>(c.images, pngBytes()));
        EXPECT_EQ(run(chat, arguments({{"message", JSONValue("Well?")}, {"face", JSONValue("happy")}})), c.result);
        // Pasted images move to the injector for the next model call and are removed from the chat
        // model.
        EXPECT_EQ(injector->pendingImages().size(), c.images);
        EXPECT_TRUE(viewModel.chat()->lastChatImages().isEmpty());
        EXPECT_FALSE(panel.interactive) << "click-through again once answered";
    }
}

TEST_F(CardTools, ChatOffersOnlyTheStringAnswersOfAnArray) {
    struct Case {
        JSONValue answers;
        QStringList offered;
    };
    // Non-string entries are dropped from an array, and a plain string offers no answers at all.
    const Case cases[] = {
        {JSONValue(JSONValue::Array{JSONValue("Yes"), JSONValue(2), JSONValue("No")}), {"Yes", "No"}},
        {JSONValue("Yes"), {}},
    };
    for (const Case& c : cases) {
        QStringList offered;
        // The single-shot connection reads the offered answers while the card is active. It then
        // submits an answer on a zero timer so the tool's wait is released after this handler
        // returns.
        QObject::connect(
            viewModel.chat(), &ChatCardModel::isChatActiveChanged, &viewModel,
            [&] {
                offered = viewModel.chat()->chatProposedAnswers();
                EXPECT_TRUE(panel.interactive) << "the card takes clicks while it waits";
                QTimer::singleShot(0, &viewModel,
                                   [this] { viewModel.chat()->submitChatAnswer(QStringLiteral("x"), {}); });
            },
            Qt::SingleShotConnection);
        run(chat,
            arguments({{"message", JSONValue("Pick")}, {"face", JSONValue("happy")}, {"proposed_answers", c.answers}}));
        EXPECT_EQ(offered, c.offered);
    }
}

TEST_F(CardTools, ImageInjectorAddsAUserMessageForOneCall) {
    const QList<LLMMessage> messages{{LLMMessage::Role::user, {LLMTextContent{QStringLiteral("hi")}}}};
    EXPECT_EQ(injector->inject(messages), messages) << "nothing pending";
    injector->setPendingImages({pngBytes()});
    // With no messages nothing is injected, and the images stay pending for a later call.
    EXPECT_EQ(injector->inject({}), QList<LLMMessage>()) << "no messages: the images keep waiting";
    // Injecting appends one user message holding the image, then a note with the count, and
    // empties the pending list.
    const QList<LLMMessage> injected = injector->inject(messages);
    ASSERT_EQ(injected.size(), 2);
    EXPECT_EQ(injected[1].role, LLMMessage::Role::user);
    EXPECT_EQ(std::get<LLMImageContent>(injected[1].content[0]).mimeType, QStringLiteral("image/png"));
    EXPECT_EQ(std::get<LLMTextContent>(injected[1].content[1]).text,
              QStringLiteral("The user pasted 1 image(s) above."));
    EXPECT_EQ(injector->inject(messages), messages) << "drained";
}

// The wait takes the completion slot after the caller's step: a sequence that
// ends within that step belongs to an earlier card.
TEST_F(CardTools, CardWaitStartsAfterTheCurrentStepAndGivesUpAfterTenSeconds) {
    viewModel.apply(OneWayCardRequest{{.message = QStringLiteral("Text")}}, 6, 0.5);
    bool done = false;
    const auto wait = [&]() -> QCoro::Task<> {
        co_await waitForOverlaySequence(&viewModel);
        done = true;
    };
    auto waiting = wait();
    // Completing the sequence in the same step that started the wait does not finish it: the wait
    // only takes completions after this step.
    viewModel.notification()->sequenceDidComplete();
    QTest::qWait(50);
    EXPECT_FALSE(done);
    // Collapsing the card later is what lets the first wait finish.
    viewModel.notification()->collapse();
    EXPECT_TRUE(waitUntil([&] { return done; }, 1000));

    done = false;
    QElapsedTimer elapsed;
    elapsed.start();
    // Nothing completes this sequence, so the wait can only end when it gives up, after at least
    // 10000 ms; the check allows up to 12000.
    auto unfinished = wait();
    EXPECT_TRUE(waitUntil([&] { return done; }, 12000));
    EXPECT_GE(elapsed.elapsed(), 10000);
}

TEST_F(CardTools, GameResultCarriesTheDifficultyFixedAtTheStart) {
    settings.setTicTacToeDifficulty(TicTacToeDifficulty::easy);
    // This connection is not single-shot, so it also ends the snake game below ten milliseconds
    // after it starts.
    QObject::connect(viewModel.game(), &GameCardModel::isGameActiveChanged, &viewModel, [&] {
        if (!viewModel.game()->isGameActive())
            return;
        // Raising the difficulty mid-game must not change the result, which keeps the EASY text
        // fixed when the game began.
        settings.setTicTacToeDifficulty(TicTacToeDifficulty::hard);
        QTimer::singleShot(10, &games, [this] {
            EXPECT_TRUE(panel.interactive);
            games.dismiss();
        });
    });
    const AgentToolResult result =
        run(game, arguments({{"game", JSONValue("tic_tac_toe")}, {"face", JSONValue("happy")}}));
    EXPECT_EQ(result.content,
              QStringLiteral("Tic-tac-toe ended in a draw. You are playing at EASY difficulty — the user has "
                             "intentionally gimped your tic-tac-toe skill. You make frequent mistakes. You're bitter "
                             "about this."));
    // After the result both the game card and the panel's interactivity are gone.
    EXPECT_FALSE(viewModel.game()->isGameActive());
    EXPECT_FALSE(panel.interactive);

    // The snake game is dismissed with no moves, so its score is 0.
    EXPECT_EQ(run(game, arguments({{"game", JSONValue("snake")}, {"face", JSONValue("happy")}})).content,
              QStringLiteral("Snake game over. Score: 0."));
}

TEST_F(CardTools, HangmanModeIsTheAgentsOnlyWhenNamedExactly) {
    // Only the exact lower-case "agent_guesses" makes the game wait for a word; the upper-case
    // form falls back to the other mode.
    for (const auto& [mode, agentGuesses] : {std::pair{"agent_guesses", true}, std::pair{"AGENT_GUESSES", false}}) {
        bool awaitingWord = false;
        QObject::connect(
            viewModel.game(), &GameCardModel::isGameActiveChanged, &viewModel,
            [&] {
                awaitingWord = games.hangmanAwaitingWord();
                QTimer::singleShot(0, &games, [this] { games.dismiss(); });
            },
            Qt::SingleShotConnection);
        run(game,
            arguments(
                {{"game", JSONValue("hangman")}, {"face", JSONValue("happy")}, {"hangman_mode", JSONValue(mode)}}));
        EXPECT_EQ(awaitingWord, agentGuesses) << mode;
    }
}

// A game that ends moments before another starter's game appears hands its
// result over late; taking its card down must not take the newer game's.
TEST_F(CardTools, LateResultNeverHidesANewerGame) {
    bool newerResult = false;
    QObject::connect(
        viewModel.game(), &GameCardModel::isGameActiveChanged, &viewModel,
        [this] { games.snakeChangeDirection(SnakeDirection::up); }, Qt::SingleShotConnection);
    auto playing = game.execute(arguments({{"game", JSONValue("snake")}, {"face", JSONValue("happy")}}));
    ASSERT_TRUE(waitUntil([&] { return games.snake().isGameOver; }, 3000));
    const int score = games.snake().score;

    // Within the result delay: another starter's game.
    games.completionHandler = [&](const GameResult&) { newerResult = true; };
    games.startTicTacToe(QStringLiteral("Zuv"), QStringLiteral("#FF8800"), {});
    viewModel.startGame(&games);
    panel.enableInteraction(false, 0);

    // The late snake result still reports its own score, yet the tic-tac-toe game stays active and
    // interactive.
    EXPECT_EQ(waitOrThrow(std::move(playing)).content, QStringLiteral("Snake game over. Score: %1.").arg(score));
    EXPECT_TRUE(viewModel.game()->isGameActive()) << "the newer game stays on screen";
    EXPECT_TRUE(panel.interactive);
    EXPECT_FALSE(newerResult);
}

}  // namespace
