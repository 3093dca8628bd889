/*
 * Drives GameViewModel through its three games on shortened timings with a recording starter,
 * checking what the model shows, when its completion handler fires and which keys it swallows. A
 * finished game holds its result for resultDelay before calling the handler, while dismiss or a
 * new start answers at once. Timing checks compare readings of the Starter's clock against the
 * intervals in quickTimings, leaving a few milliseconds of slack. Key tests install the model's
 * key monitor and send synthetic QKeyEvents to a plain widget, so any key the monitor lets through
 * shows up in that widget's list.
 */
#include "games/game_view_model.h"
#include "games/hangman_engine.h"
#include "support/temp_home.h"

#include "state/app_settings.h"
#include "state/log_store.h"

#include "games_test_printers.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

using namespace std::chrono_literals;

namespace {

// Short but ordered waits, so a test sees every step without sitting idle.
GameTimings quickTimings() {
    // resultDelay at 300 ms is the longest wait, so a test can inspect a finished board before the
    // handler fires; the tic-tac-toe win test expects at least 280 ms between them.
    GameTimings timings;
    timings.agentReplyDelay = 30ms;
    timings.snakeStepInterval = 20ms;
    timings.resultDelay = 300ms;
    timings.hangmanFirstPause = 60ms;
    timings.hangmanThinking = 40ms;
    timings.hangmanPause = 20ms;
    return timings;
}

// What a starter receives, and when.
struct Starter {
    // texts and arrivals grow together, one entry per handler call, so arrivals[i] is the clock
    // reading in milliseconds when texts[i] came in.
    QStringList texts;
    QList<qint64> arrivals;
    QElapsedTimer clock;

    // The clock starts when the Starter is built, so arrivals are measured from the start of the
    // test rather than from the start of a game.
    Starter() { clock.start(); }

    std::function<void(const GameResult&)> handler() {
        // The lambda captures this, so the Starter must outlive any game still holding the
        // handler; the restart test dismisses its game before its local Starters go out of scope.
        return [this](const GameResult& result) {
            texts.append(result.description());
            arrivals.append(clock.elapsed());
        };
    }
};

// A focused widget that records the keys the game let through.
class KeyTarget : public QWidget {
public:
    // Key codes in arrival order, only for events that reached keyPressEvent; a key the game
    // monitor swallowed never lands here.
    QList<int> received;

protected:
    void keyPressEvent(QKeyEvent* event) override { received.append(event->key()); }
};

// The event is delivered synchronously, so the game has seen it when this returns; scan code 0
// models a key event with no physical position.
bool sendKey(QWidget& target, int key, const QString& text = {}, quint32 scanCode = 0) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, scanCode, 0, 0, text);
    QCoreApplication::sendEvent(&target, &event);
    return event.isAccepted();
}

class GameViewModelTest : public ::testing::Test {
public:
    // Each test gets a fresh model on the quick timings; tests that need the app's own pace or
    // faster steps build their own model.
    GameViewModel game{quickTimings()};
    Starter starter;

    // The handler is set again before each start because a dismiss leaves it empty.
    void startTicTacToe() {
        game.completionHandler = starter.handler();
        game.startTicTacToe("Zuv", "#FF0000", {});
    }

    void startHangman(const QString& word, HangmanMode mode) {
        game.completionHandler = starter.handler();
        game.startHangman(word, mode, "Zuv", "#FF0000", {});
    }

    // Polls until at least count results have arrived; against the quick resultDelay of 300 ms the
    // default 3000 ms timeout leaves a wide margin.
    void waitForResult(int count = 1, int timeout = 3000) {
        ASSERT_TRUE(waitUntil([&] { return starter.texts.size() >= count; }, timeout));
    }
};

TEST_F(GameViewModelTest, StartsEmpty) {
    GameViewModel fresh;
    EXPECT_EQ(fresh.activeGame(), std::nullopt);
    EXPECT_EQ(fresh.characterAccentHex(), "#7FD6FF");
    // Before any start the snake is one segment; startSnake makes it three, as the first-key test
    // shows.
    EXPECT_EQ(fresh.snake().body, (QList<GridPos>{{5, 5}}));
    EXPECT_EQ(fresh.snake().food, (GridPos{7, 3}));
    EXPECT_EQ(fresh.ticTacToe(), TicTacToeState{});
    EXPECT_FALSE(fresh.hangmanAwaitingWord());
}

// With nothing running, dismiss has no one to answer, so the handler stays set for the next game.
TEST_F(GameViewModelTest, DismissWithoutAGameKeepsTheHandler) {
    game.completionHandler = starter.handler();
    game.dismiss();
    EXPECT_TRUE(starter.texts.isEmpty());
    EXPECT_TRUE(bool(game.completionHandler));
}

TEST_F(GameViewModelTest, DismissAnswersAtOnceWithTheResultSoFar) {
    struct Case {
        const char* name;
        std::function<void(GameViewModelTest&)> start;
        const char* text;
    };
    // Each row starts one kind of game and dismisses it: an agent game still waiting for the
    // user's word reports the placeholder word, and one wrong guess on "cat" reports the
    // upper-cased word with one guess and one miss.
    const Case cases[] = {
        {"tic-tac-toe", [](GameViewModelTest& t) { t.startTicTacToe(); }, "Tic-tac-toe ended in a draw."},
        {"snake",
         [](GameViewModelTest& t) {
             t.game.completionHandler = t.starter.handler();
             t.game.startSnake("Zuv", "#FF0000", {});
         },
         "Snake game over. Score: 0."},
        {"hangman awaiting the user's word",
         [](GameViewModelTest& t) { t.startHangman("", HangmanMode::agentGuesses); },
         "Hangman: Agent failed to guess 'PLACEHOLDER' after 0 guesses (0 wrong)."},
        {"hangman with a guess made",
         [](GameViewModelTest& t) {
             t.startHangman("cat", HangmanMode::userGuesses);
             t.game.hangmanGuess("z");
         },
         "Hangman: User failed to guess 'CAT' after 1 guesses (1 wrong)."},
    };
    for (const auto& c : cases) {
        starter.texts.clear();
        c.start(*this);
        // Installed after each start so the dismiss below can be seen removing it.
        game.installGameKeyMonitor();
        game.dismiss();
        EXPECT_EQ(starter.texts, QStringList{c.text}) << c.name;
        EXPECT_EQ(game.activeGame(), std::nullopt) << c.name;
        EXPECT_FALSE(game.hangmanAwaitingWord()) << c.name;
        EXPECT_FALSE(game.isGameKeyMonitorInstalled()) << c.name;
        EXPECT_FALSE(bool(game.completionHandler)) << c.name;
        game.dismiss();
        EXPECT_EQ(starter.texts.size(), 1) << c.name << ": a second dismiss calls nothing";
    }
}

TEST_F(GameViewModelTest, TicTacToeAgentRepliesAfterItsDelay) {
    startTicTacToe();
    EXPECT_EQ(game.activeGame(), GameType::ticTacToe);
    EXPECT_EQ(game.characterName(), "Zuv");
    // Tapping cell 0 places x, hands the turn to o and starts the agent's 30 ms reply delay.
    game.ticTacToeTap(0);
    EXPECT_EQ(game.ticTacToe().board[0], TicTacToeCell::x);
    EXPECT_TRUE(game.ticTacToe().agentThinking);
    EXPECT_EQ(game.ticTacToe().currentPlayer, TicTacToeCell::o);

    game.ticTacToeTap(1);
    EXPECT_EQ(game.ticTacToe().board[1], TicTacToeCell::empty) << "no move while the agent thinks";

    // Without settings the agent plays hard: a corner opening gets the centre.
    ASSERT_TRUE(waitUntil([&] { return !game.ticTacToe().agentThinking; }, 1000));
    EXPECT_EQ(game.ticTacToe().board[4], TicTacToeCell::o);
    EXPECT_EQ(game.ticTacToe().currentPlayer, TicTacToeCell::x);

    // Cells 0 and 4 are taken and 9 and -1 lie outside 0..8, so none of these taps sets the agent
    // thinking.
    for (int index : {0, 4, 9, -1})
        game.ticTacToeTap(index);
    EXPECT_FALSE(game.ticTacToe().agentThinking) << "taken cells and indices off the board are ignored";
}

TEST_F(GameViewModelTest, TicTacToeAgentWinsAndTheStarterHearsLater) {
    startTicTacToe();
    // The user plays badly: 1, then 2, then 5; hard o takes 0, 4 and wins on 8.
    for (int index : {1, 2, 5}) {
        // On the first pass the agent is idle at once; later passes wait out its reply. Once o has
        // won the loop stops tapping.
        ASSERT_TRUE(waitUntil([&] { return !game.ticTacToe().agentThinking; }, 1000));
        if (game.ticTacToe().result)
            break;
        game.ticTacToeTap(index);
    }
    ASSERT_TRUE(waitUntil([&] { return game.ticTacToe().result.has_value(); }, 1000));
    // Taken when the board result appears, the start of the 300 ms resultDelay; the 280 ms check
    // below leaves 20 ms of slack for polling.
    const qint64 ended = starter.clock.elapsed();
    EXPECT_EQ(game.ticTacToe().result, TicTacToeResult::win(TicTacToeCell::o));
    ASSERT_TRUE(game.ticTacToe().winningLine.has_value());
    EXPECT_TRUE(starter.texts.isEmpty()) << "the result waits for the end screen";
    EXPECT_EQ(game.activeGame(), GameType::ticTacToe) << "the finished board stays";
    waitForResult();
    EXPECT_EQ(starter.texts, QStringList{"Agent won tic-tac-toe!"});
    // The result is also written to the shared log store with a flag in front.
    EXPECT_EQ(LogStore::shared()->entries().last().message, QString::fromUtf8("🏁 Agent won tic-tac-toe!"));
    EXPECT_GE(starter.arrivals.first() - ended, 280);
    game.ticTacToeTap(4);
    EXPECT_EQ(game.ticTacToe().board[4], TicTacToeCell::empty) << "no move after the end";
}

TEST_F(GameViewModelTest, AgentReadsTheDifficultySetting) {
    TempHome home;
    auto settings = std::make_unique<AppSettings>();
    settings->setTicTacToeDifficulty(TicTacToeDifficulty::easy);
    game.settings = settings.get();
    // Hard always answers a corner with the centre; easy mostly plays at random.
    QSet<int> replies;
    // Twenty rounds after the same corner opening: hard would reply only at 4, so replies on more
    // than one cell show the easy setting is read.
    for (int round = 0; round < 20; ++round) {
        startTicTacToe();
        game.ticTacToeTap(0);
        ASSERT_TRUE(waitUntil([&] { return !game.ticTacToe().agentThinking; }, 1000));
        for (int index = 1; index < 9; ++index) {
            if (game.ticTacToe().board[index] == TicTacToeCell::o)
                replies.insert(index);
        }
    }
    EXPECT_GT(replies.size(), 1);

    // Deleting the settings object must bring back hard play, so the centre reply returns.
    settings.reset();
    startTicTacToe();
    game.ticTacToeTap(0);
    ASSERT_TRUE(waitUntil([&] { return !game.ticTacToe().agentThinking; }, 1000));
    EXPECT_EQ(game.ticTacToe().board[4], TicTacToeCell::o) << "hard once the settings are gone";
}

// The first game's reply is 30 ms away when the restart comes; waiting 80 ms lets that timer fire,
// and the fresh board must stay untouched.
TEST_F(GameViewModelTest, ARestartedGameIgnoresTheOldAgentReply) {
    startTicTacToe();
    game.ticTacToeTap(0);
    startTicTacToe();
    QTest::qWait(80);
    EXPECT_EQ(game.ticTacToe(), TicTacToeState{}) << "the reply meant for the old board never lands";
}

TEST_F(GameViewModelTest, ResultArrivesTwoSecondsAfterTheEnd) {
    GameViewModel paced;  // the app's own pace
    paced.completionHandler = starter.handler();
    paced.startSnake("Zuv", "#FF0000", {});
    // Heading up from row 5, the head reaches row 0 before the game ends.
    paced.snakeChangeDirection(SnakeDirection::up);
    ASSERT_TRUE(waitUntil([&] { return paced.snake().isGameOver; }, 5000));
    const qint64 ended = starter.clock.elapsed();
    EXPECT_EQ(paced.snake().body.first().y, 0) << "it ran up into the top wall";
    // Nothing has arrived 1.5 s after the end; the result must then come between 1950 and 3000 ms
    // after it, so the default end screen lasts about two seconds.
    QTest::qWait(1500);
    EXPECT_TRUE(starter.texts.isEmpty());
    waitForResult(1, 2000);
    EXPECT_GE(starter.arrivals.first() - ended, 1950);
    EXPECT_LT(starter.arrivals.first() - ended, 3000);
    EXPECT_EQ(starter.texts, QStringList{QString("Snake game over. Score: %1.").arg(paced.snake().score)});
}

// A new game within the end screen's delay: the first starter must hear at
// once, so that its hiding of the card comes before the new card shows.
TEST_F(GameViewModelTest, EndedGameAnswersItsStarterBeforeTheNextGameShows) {
    struct Case {
        const char* name;
        bool dismissFirst;
    };
    // In both orders the snake's starter hears once, at the moment startTicTacToe runs rather than
    // after the 300 ms delay, and the tic-tac-toe starter hears nothing while its game runs; the
    // 400 ms wait shows the delayed answer does not fire again.
    for (const Case& c : {Case{"starter dismisses first", true}, Case{"start alone", false}}) {
        Starter first;
        Starter second;
        game.completionHandler = first.handler();
        game.startSnake("Zuv", "#FF0000", {});
        game.snakeChangeDirection(SnakeDirection::up);
        ASSERT_TRUE(waitUntil([&] { return game.snake().isGameOver; }, 2000)) << c.name;
        EXPECT_TRUE(first.texts.isEmpty()) << c.name;

        if (c.dismissFirst)
            game.dismiss();
        // The new handler is set before the start, so the pending snake result must reach first
        // and never second.
        game.completionHandler = second.handler();
        game.startTicTacToe("Zuv", "#FF0000", {});
        EXPECT_EQ(first.texts, QStringList{QString("Snake game over. Score: %1.").arg(game.snake().score)}) << c.name;
        QTest::qWait(400);
        EXPECT_EQ(first.texts.size(), 1) << c.name << ": answered once only";
        EXPECT_TRUE(second.texts.isEmpty()) << c.name;
        // Answers second while both Starters are still alive.
        game.dismiss();
    }
}

TEST_F(GameViewModelTest, SnakeWaitsForAnAcceptedFirstKey) {
    game.completionHandler = starter.handler();
    game.startSnake("Zuv", "#FF0000", {});
    EXPECT_EQ(game.snake().body, (QList<GridPos>{{5, 5}, {4, 5}, {3, 5}}));
    EXPECT_FALSE(game.snake().body.contains(game.snake().food));

    // Left would reverse a snake heading right, so it is refused and the game stays unstarted; no
    // step happens in 60 ms, three step intervals.
    game.snakeChangeDirection(SnakeDirection::left);
    QTest::qWait(60);
    EXPECT_FALSE(game.snake().isStarted);
    EXPECT_EQ(game.snake().body.first(), (GridPos{5, 5})) << "no step before the game starts";

    // Right is accepted and starts the steps; with no turn the head runs along row 5 and the game
    // ends with it at (9,5).
    game.snakeChangeDirection(SnakeDirection::right);
    ASSERT_TRUE(waitUntil([&] { return game.snake().isGameOver; }, 2000));
    EXPECT_EQ(game.snake().body.first(), (GridPos{9, 5}));
    const SnakeState over = game.snake();
    // After game over a turn changes nothing: the whole state still compares equal 60 ms later.
    game.snakeChangeDirection(SnakeDirection::up);
    QTest::qWait(60);
    EXPECT_EQ(game.snake(), over);
    waitForResult();
    EXPECT_EQ(starter.texts.first(), QString("Snake game over. Score: %1.").arg(over.score));
}

TEST_F(GameViewModelTest, SnakeKeysAreCaughtByPositionAndSwallowed) {
    KeyTarget target;
    game.completionHandler = starter.handler();
    game.startSnake("Zuv", "#FF0000", {});
    game.installGameKeyMonitor();

    struct Case {
        const char* name;
        int key;
        quint32 scanCode;
        SnakeDirection direction;
    };
    // After each accepted turn the snake has not stepped yet, so every case
    // is judged against the start heading right.
    const Case cases[] = {
        {"up arrow", Qt::Key_Up, 111, SnakeDirection::up},
        {"down arrow", Qt::Key_Down, 116, SnakeDirection::down},
        {"W by position on another layout", Qt::Key_Z, 25, SnakeDirection::up},
        {"S by position", Qt::Key_S, 39, SnakeDirection::down},
        {"D by position", Qt::Key_D, 40, SnakeDirection::right},
        {"W without a scan code", Qt::Key_W, 0, SnakeDirection::up},
        {"S without a scan code", Qt::Key_S, 0, SnakeDirection::down},
    };
    // Each accepted key sets nextDirection only and the snake does not step between rows, so right
    // still refuses left. In the Z row the key code is another letter, so up can come only from
    // the scan code.
    for (const auto& c : cases) {
        sendKey(target, c.key, {}, c.scanCode);
        EXPECT_EQ(game.snake().nextDirection, c.direction) << c.name;
    }
    sendKey(target, Qt::Key_Q, "q", 38);  // A by position: left, refused while heading right
    sendKey(target, Qt::Key_Left);
    EXPECT_TRUE(target.received.isEmpty()) << "every steering key is swallowed, refused or not";

    // Keys that do not steer pass through to the widget, even a letter such as P sent with a scan
    // code.
    sendKey(target, Qt::Key_Escape);
    sendKey(target, Qt::Key_P, "p", 33);
    EXPECT_EQ(target.received, (QList<int>{Qt::Key_Escape, Qt::Key_P}));

    game.snakeChangeDirection(SnakeDirection::up);
    ASSERT_TRUE(waitUntil([&] { return game.snake().isGameOver; }, 2000));
    target.received.clear();
    sendKey(target, Qt::Key_Right);
    EXPECT_TRUE(target.received.isEmpty()) << "still swallowed after the game is over";

    // Once the monitor is removed, steering keys reach the widget again.
    game.removeGameKeyMonitor();
    sendKey(target, Qt::Key_Right);
    EXPECT_EQ(target.received, QList<int>{Qt::Key_Right});
}

// In user mode a typed letter guesses its upper-case form; text whose upper case is not one
// letter, such as ß or 5, and keys with no text are passed on to the widget.
TEST_F(GameViewModelTest, TypedLettersGuessInUserMode) {
    KeyTarget target;
    startHangman("cat", HangmanMode::userGuesses);
    game.installGameKeyMonitor();

    sendKey(target, Qt::Key_A, "a");
    EXPECT_EQ(game.hangman().guessedLetters, QSet<QString>{"A"});
    sendKey(target, 0, QString::fromUtf8("ß"));  // upper case is two letters
    sendKey(target, Qt::Key_5, "5");
    sendKey(target, Qt::Key_Left);
    EXPECT_EQ(game.hangman().guessedLetters, QSet<QString>{"A"});
    EXPECT_EQ(target.received, (QList<int>{0, Qt::Key_5, Qt::Key_Left}));

    // C and t complete CAT with no misses; with the first A that makes the three guesses reported
    // below.
    sendKey(target, Qt::Key_C, "C");
    sendKey(target, Qt::Key_T, "t");
    EXPECT_TRUE(game.hangman().isComplete);
    target.received.clear();
    sendKey(target, Qt::Key_E, "e");
    EXPECT_EQ(target.received, QList<int>{Qt::Key_E}) << "a finished game lets letters through";
    waitForResult();
    EXPECT_EQ(starter.texts, QStringList{"Hangman: User guessed 'CAT' in 3 guesses (0 wrong)!"});
}

// A word with no letters gives a user game a random word from the bank, while an agent game waits
// for the user to type one and makes no guess meanwhile.
TEST_F(GameViewModelTest, WordsWithoutLettersFallBack) {
    startHangman("123", HangmanMode::userGuesses);
    EXPECT_TRUE(HangmanEngine::wordBank().contains(game.hangman().word));
    EXPECT_FALSE(game.hangmanAwaitingWord());

    startHangman(" !? ", HangmanMode::agentGuesses);
    EXPECT_TRUE(game.hangmanAwaitingWord());
    QTest::qWait(150);
    EXPECT_TRUE(game.hangman().guessedLetters.isEmpty()) << "the agent waits for the user's word";
}

TEST_F(GameViewModelTest, SubmittedWordMustBeLettersOnly) {
    startHangman("", HangmanMode::agentGuesses);
    // Empty, blank, inner space, digit or punctuation each leave the model waiting; the accepted
    // word has its outer whitespace trimmed and is upper-cased.
    for (const char* refused : {"", "   ", "mo on", "c4t", "cat!"}) {
        game.submitHangmanWord(refused);
        EXPECT_TRUE(game.hangmanAwaitingWord()) << refused;
    }
    game.submitHangmanWord("  moon \n");
    EXPECT_FALSE(game.hangmanAwaitingWord());
    EXPECT_EQ(game.hangman().word, "MOON");
    EXPECT_EQ(game.hangman().mode, HangmanMode::agentGuesses);
    game.submitHangmanWord("other");
    EXPECT_EQ(game.hangman().word, "MOON") << "only an awaited word is taken";
    game.hangmanGuess("M");
    EXPECT_TRUE(game.hangman().guessedLetters.isEmpty()) << "the user does not guess in agent mode";
    waitForResult();
    // Only the start of the text is checked, since the guess count depends on the agent's letter
    // order.
    EXPECT_EQ(starter.texts.first().left(25), "Hangman: Agent guessed 'M");
}

// Each hangmanChanged is recorded with its time; with a 60 ms first pause and 40 ms thinking, the
// checks leave 5 ms of slack.
TEST_F(GameViewModelTest, AgentThinksThenGuessesAtItsPace) {
    startHangman("ox", HangmanMode::agentGuesses);
    EXPECT_FALSE(game.hangmanAwaitingWord());
    QList<std::pair<qint64, HangmanState>> changes;
    QObject::connect(&game, &GameViewModel::hangmanChanged, [&] {
        changes.append({starter.clock.elapsed(), game.hangman()});
    });
    waitForResult();
    ASSERT_GE(changes.size(), 4);
    EXPECT_TRUE(changes[0].second.agentThinking);
    EXPECT_GE(changes[0].first, 55) << "thinking shows after the first pause";
    EXPECT_FALSE(changes[1].second.agentThinking);
    EXPECT_EQ(changes[1].second.guessedLetters, QSet<QString>{"E"}) << "the first guess follows the thinking";
    EXPECT_GE(changes[1].first - changes[0].first, 35);
    // E, T and A miss; O comes next, then its neighbour X.
    EXPECT_EQ(starter.texts, QStringList{"Hangman: Agent guessed 'OX' in 5 guesses (3 wrong)!"});
}

// The dismissed game's loop is within its 40 ms thinking when the new game starts; 50 ms covers
// its wake-up, and the new game's 60 ms first pause has not ended, so any guess seen would come
// from the old loop.
TEST_F(GameViewModelTest, DismissStopsTheAgentLoop) {
    startHangman("zebra", HangmanMode::agentGuesses);
    ASSERT_TRUE(waitUntil([&] { return game.hangman().agentThinking; }, 1000));
    game.dismiss();
    startHangman("", HangmanMode::agentGuesses);
    game.submitHangmanWord("zz");
    const HangmanState fresh = game.hangman();
    QTest::qWait(50);  // the old loop wakes from its thinking within this time
    EXPECT_EQ(game.hangman().guessedLetters, fresh.guessedLetters) << "only the new game's own loop guesses";
}

// With 1 ms pauses the agent tries every letter A to Z and each one hits, but É is never tried, so
// the game ends as a loss after 26 guesses with no misses.
TEST_F(GameViewModelTest, AgentWithNothingLeftToTryGivesUp) {
    GameTimings fast = quickTimings();
    fast.hangmanFirstPause = fast.hangmanThinking = fast.hangmanPause = 1ms;
    GameViewModel quick(fast);
    quick.completionHandler = starter.handler();
    quick.startHangman(QString::fromUtf8("ABCDEFGHIJKLMNOPQRSTUVWXYZÉ"), HangmanMode::agentGuesses, "Zuv", "#FF0000",
                       {});
    waitForResult();
    EXPECT_TRUE(quick.hangman().isComplete);
    EXPECT_EQ(
        starter.texts.first(),
        QString::fromUtf8("Hangman: Agent failed to guess 'ABCDEFGHIJKLMNOPQRSTUVWXYZÉ' after 26 guesses (0 wrong)."));
}

}  // namespace
