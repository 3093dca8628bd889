/*
 * Drives the three games behind the UI. start() routes to one starter per game, and each starter
 * first runs cleanup(), then installs fresh state and emits its change signals. A generation
 * counter, raised on every cleanup, lets delayed work notice that its game is gone; that work is
 * the agent's tic-tac-toe reply and the agent's hangman loop. A finished game's result waits
 * resultDelay on resultTimer_ before reaching completionHandler, unless cleanup delivers it
 * sooner. Dismissing an unfinished game hands over a partial result at once.
 */
#include "games/game_view_model.h"

#include "games/game_key_monitor.h"
#include "games/hangman_engine.h"
#include "games/snake_engine.h"
#include "games/tic_tac_toe_engine.h"

#include "state/app_settings.h"
#include "state/in_app_log.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <QCoroTimer>

Q_LOGGING_CATEGORY(lcGames, "com.zuv-notch-ui.Games")

namespace {

// The snake starts as three cells, from (5,5) to (3,5). When spawnFood gives no cell, the food
// goes to (7,3).
SnakeState freshSnake() {
    SnakeState snake;
    snake.body = {GridPos{5, 5}, GridPos{4, 5}, GridPos{3, 5}};
    snake.food = SnakeEngine::spawnFood(snake).value_or(GridPos{7, 3});
    return snake;
}

const InAppLog logForUser(QStringLiteral("Games"));

// True only when every character from userPerceivedCharacters passes isLetterCharacter. A word
// with no characters is also true, which is why callers check for an empty word first.
bool isLettersOnly(const QString& word) {
    const QStringList characters = userPerceivedCharacters(word);
    return std::all_of(characters.begin(), characters.end(), isLetterCharacter);
}

}  // namespace

// The snake timer repeats every snakeStepInterval but is started only by the first direction
// change. The result timer fires once per finished game.
GameViewModel::GameViewModel(GameTimings timings, QObject* parent) : QObject(parent), timings_(timings) {
    snakeTimer_.setInterval(timings_.snakeStepInterval);
    snakeTimer_.setTimerType(Qt::PreciseTimer);
    connect(&snakeTimer_, &QTimer::timeout, this, &GameViewModel::snakeStep);
    resultTimer_.setSingleShot(true);
    // A coarse timer may fire up to 5 % early; the result waits the full delay.
    resultTimer_.setTimerType(Qt::PreciseTimer);
    connect(&resultTimer_, &QTimer::timeout, this, &GameViewModel::deliverPendingResult);
}

GameViewModel::~GameViewModel() = default;

void GameViewModel::cleanup() {
    // Raising the generation first makes a queued tic-tac-toe reply or a running hangman loop of
    // the old game return at its next check.
    ++generation_;
    snakeTimer_.stop();
    removeGameKeyMonitor();
    setActiveGame(std::nullopt);
    setHangmanAwaitingWord(false);
    // A finished game whose result is still on its way is answered now, so
    // its starter hides the card before a newer game shows, never after.
    deliverPendingResult();
}

// The character fields are set and announced before the active game changes, so a view that reads
// them on activeGameChanged sees the new opponent.
void GameViewModel::beginGame(GameType type, const QString& characterName, const QString& accentHex,
                              const QByteArray& faceData) {
    characterName_ = characterName;
    characterAccentHex_ = accentHex;
    characterFaceData_ = faceData;
    emit characterChanged();
    setActiveGame(type);
}

void GameViewModel::startTicTacToe(const QString& characterName, const QString& accentHex, const QByteArray& faceData) {
    cleanup();
    setTicTacToe(TicTacToeState{});
    beginGame(GameType::ticTacToe, characterName, accentHex, faceData);
    qCInfo(lcGames, "Started tic-tac-toe vs %s", qUtf8Printable(characterName));
    logForUser(QStringLiteral("🎮 Tic-tac-toe started vs ") + characterName);
}

void GameViewModel::start(const GameStart& game) {
    switch (game.type) {
        case GameType::ticTacToe:
            startTicTacToe(game.characterName, game.accentHex, game.faceData);
            return;
        case GameType::snake:
            startSnake(game.characterName, game.accentHex, game.faceData);
            return;
        case GameType::hangman:
            startHangman(game.hangmanWord, game.hangmanMode, game.characterName, game.accentHex, game.faceData);
            return;
    }
}

void GameViewModel::startSnake(const QString& characterName, const QString& accentHex, const QByteArray& faceData) {
    cleanup();
    setSnake(freshSnake());
    beginGame(GameType::snake, characterName, accentHex, faceData);
    qCInfo(lcGames, "Started snake game");
    logForUser(QStringLiteral("🎮 Snake game started"));
}

void GameViewModel::startHangman(const QString& word, HangmanMode mode, const QString& characterName,
                                 const QString& accentHex, const QByteArray& faceData) {
    cleanup();
    // The HangmanState built here is used only to read which word newGame keeps; an empty word
    // there means the input had no letters.
    const bool hasLetters = !HangmanEngine::newGame(word, mode).word.isEmpty();
    // A word without letters would be won before the first guess: the user
    // plays a word of the bank instead, the agent asks the user for one.
    if (!hasLetters && mode == HangmanMode::agentGuesses) {
        // The placeholder only fills the state until submitHangmanWord replaces it with the user's
        // word. No agent loop is started while the game waits for that word.
        setHangman(HangmanEngine::newGame(QStringLiteral("PLACEHOLDER"), mode));
        setHangmanAwaitingWord(true);
        beginGame(GameType::hangman, characterName, accentHex, faceData);
        qCInfo(lcGames, "Started hangman (agent_guesses) — awaiting user word");
        logForUser(QStringLiteral("🎮 Hangman started — waiting for user's word"));
        return;
    }
    // A user-guesses game with no usable word plays a random word from the bank.
    const QString secret = hasLetters ? word : HangmanEngine::randomWord();
    setHangman(HangmanEngine::newGame(secret, mode));
    beginGame(GameType::hangman, characterName, accentHex, faceData);
    qCInfo(lcGames, "Started hangman (%s) — word has %lld letters", qUtf8Printable(hangmanModeRawValue(mode)),
           qlonglong(userPerceivedCharacters(secret).size()));
    logForUser(QStringLiteral("🎮 Hangman started (") + hangmanModeRawValue(mode) + QLatin1Char(')'));
    // Returns at once unless the agent is the guesser.
    startAgentHangmanLoop();
}

void GameViewModel::ticTacToeTap(int index) {
    // Indices 0 to 8 address the nine cells; anything else, or another active game, is ignored.
    if (activeGame_ != GameType::ticTacToe || index < 0 || index > 8)
        return;
    const TicTacToeState& state = ticTacToe_;
    // Only the user's move as x is taken: on an empty cell, on an unfinished board, and while the
    // agent is not thinking.
    if (state.result || state.board[index] != TicTacToeCell::empty || state.currentPlayer != TicTacToeCell::x ||
        state.agentThinking) {
        return;
    }
    TicTacToeState next = state;
    next.board[index] = TicTacToeCell::x;
    // The user's mark is published before the result check, so a winning move shows on the board.
    setTicTacToe(next);
    if (TicTacToeEngine::checkResult(next.board)) {
        settleTicTacToe(TicTacToeCell::x);
        return;
    }
    // Otherwise the turn passes to o, and the board shows the agent thinking until its reply.
    next.currentPlayer = TicTacToeCell::o;
    next.agentThinking = true;
    setTicTacToe(next);
    // The generation and difficulty are captured now. A reply that fires after a newer game has
    // started returns without moving, and the reply keeps the difficulty that was set when the
    // user moved.
    QTimer::singleShot(timings_.agentReplyDelay, this,
                       [this, generation = generation_, difficulty = currentDifficulty()] {
                           agentTicTacToeReply(generation, difficulty);
                       });
}

TicTacToeDifficulty GameViewModel::currentDifficulty() const {
    // Without settings, the agent plays hard.
    return settings ? settings->ticTacToeDifficulty() : TicTacToeDifficulty::hard;
}

void GameViewModel::agentTicTacToeReply(quint64 generation, TicTacToeDifficulty difficulty) {
    if (generation != generation_ || activeGame_ != GameType::ticTacToe)
        return;
    TicTacToeState next = ticTacToe_;
    // When bestMove finds no cell, the board stays as it is, yet the turn still returns to the
    // user.
    if (const auto move = TicTacToeEngine::bestMove(next.board, TicTacToeCell::o, difficulty))
        next.board[*move] = TicTacToeCell::o;
    next.agentThinking = false;
    next.currentPlayer = TicTacToeCell::x;
    setTicTacToe(next);
    if (TicTacToeEngine::checkResult(next.board))
        settleTicTacToe(TicTacToeCell::o);
}

// Called only after checkResult has found an end. The mover is the winner unless the result is a
// draw, for example when the user fills the last cell without making a line.
void GameViewModel::settleTicTacToe(TicTacToeCell mover) {
    TicTacToeState next = ticTacToe_;
    next.result = TicTacToeEngine::checkResult(next.board);
    next.winningLine = TicTacToeEngine::winningLine(next.board);
    next.agentThinking = false;
    setTicTacToe(next);
    finishGame(GameResult::ticTacToe(next.result->isDraw() ? std::nullopt : std::optional(mover)));
}

void GameViewModel::snakeChangeDirection(SnakeDirection direction) {
    if (activeGame_ != GameType::snake || snake_.isGameOver)
        return;
    // The timer starts only when this change is the one that starts the game, so later turns never
    // restart its interval.
    const bool wasStarted = snake_.isStarted;
    setSnake(SnakeEngine::changeDirection(snake_, direction));
    if (!wasStarted && snake_.isStarted)
        startSnakeTimer();
}

void GameViewModel::startSnakeTimer() {
    snakeTimer_.start();
}

void GameViewModel::snakeStep() {
    // A step that arrives after another game became active stops the timer that outlived its game.
    if (activeGame_ != GameType::snake) {
        snakeTimer_.stop();
        return;
    }
    if (snake_.isGameOver)
        return;
    setSnake(SnakeEngine::tick(snake_));
    if (!snake_.isGameOver)
        return;
    // The final state is published before the result is handed on, so the board shows the end the
    // score describes.
    snakeTimer_.stop();
    finishGame(GameResult::snake(snake_.score));
}

void GameViewModel::submitHangmanWord(const QString& word) {
    if (!hangmanAwaitingWord_ || activeGame_ != GameType::hangman)
        return;
    // The word is trimmed and upper-cased, so " cat " becomes "CAT". A word that is empty or holds
    // a non-letter is ignored, and the game keeps waiting.
    const QString normalized = word.trimmed().toUpper();
    if (normalized.isEmpty() || !isLettersOnly(normalized))
        return;
    setHangman(HangmanEngine::newGame(normalized, HangmanMode::agentGuesses));
    setHangmanAwaitingWord(false);
    qCInfo(lcGames, "User set hangman word (%lld letters), agent starts guessing",
           qlonglong(userPerceivedCharacters(normalized).size()));
    logForUser(QStringLiteral("🎮 Hangman word set — agent guessing begins"));
    startAgentHangmanLoop();
}

void GameViewModel::hangmanGuess(const QString& letter) {
    // Ignored in agent-guesses games and once the game is complete, so typed letters change
    // neither a finished game nor the agent's game.
    if (activeGame_ != GameType::hangman || hangman_.isComplete || hangman_.mode != HangmanMode::userGuesses)
        return;
    setHangman(HangmanEngine::guess(letter, hangman_));
    if (hangman_.isComplete)
        finishGame(hangmanResult());
}

GameResult GameViewModel::hangmanResult() const {
    // guessCount is the size of guessedLetters.
    return GameResult::hangman(hangman_.word, hangman_.won, int(hangman_.guessedLetters.size()), hangman_.wrongGuesses,
                               hangman_.mode);
}

void GameViewModel::startAgentHangmanLoop() {
    if (hangman_.mode != HangmanMode::agentGuesses)
        return;
    // The coroutine is given a QPointer and copies of the generation and timings, because it runs
    // past this call and may outlive the view model.
    runAgentHangmanLoop(QPointer(this), generation_, timings_);
}

QCoro::Task<> GameViewModel::runAgentHangmanLoop(QPointer<GameViewModel> self, quint64 generation,
                                                 GameTimings timings) {
    // The loop goes on only while the view model exists, no cleanup has happened since the loop
    // started, and hangman is still the active game.
    auto isCurrent = [&self, generation] {
        return self && self->generation_ == generation && self->activeGame_ == GameType::hangman;
    };
    try {
        // The agent waits hangmanFirstPause before its first guess. Before each guess it waits
        // hangmanThinking with agentThinking shown, and after each guess it waits hangmanPause.
        co_await QCoro::sleepFor(timings.hangmanFirstPause);
        while (isCurrent() && !self->hangman_.isComplete) {
            HangmanState thinking = self->hangman_;
            thinking.agentThinking = true;
            self->setHangman(thinking);
            co_await QCoro::sleepFor(timings.hangmanThinking);
            // Checked again after the wait, since a cleanup or a new game may have come during it.
            // agentHangmanStep returns false once the game has ended.
            if (!isCurrent() || !self->agentHangmanStep())
                co_return;
            co_await QCoro::sleepFor(timings.hangmanPause);
        }
    } catch (const std::exception& error) {
        // Any std::exception from the waits or steps ends the loop with a warning instead of
        // escaping the task.
        qCWarning(lcGames, "Hangman agent stopped: %s", error.what());
    }
}

// Returns whether the agent goes on guessing.
bool GameViewModel::agentHangmanStep() {
    // The agent's letter goes through the same guess rules as a user's letter.
    const QString letter = HangmanEngine::agentGuess(hangman_);
    HangmanState next = HangmanEngine::guess(letter, hangman_);
    next.agentThinking = false;
    // A word with letters outside A-Z can leave the agent with nothing new to
    // try; it gives up instead of repeating itself for ever.
    const bool stuck = next.guessedLetters == hangman_.guessedLetters && !next.isComplete;
    if (stuck) {
        // A stuck game ends as a loss, so the result reads as a failed guess.
        next.isComplete = true;
        next.won = false;
    }
    setHangman(next);
    if (!next.isComplete)
        return true;
    finishGame(hangmanResult());
    return false;
}

void GameViewModel::installGameKeyMonitor() {
    // A second call while a monitor exists adds no second filter.
    if (gameKeyMonitor_)
        return;
    gameKeyMonitor_ = std::make_unique<GameKeyMonitor>(this);
    QCoreApplication::instance()->installEventFilter(gameKeyMonitor_.get());
}

void GameViewModel::removeGameKeyMonitor() {
    gameKeyMonitor_.reset();
}

void GameViewModel::finishGame(const GameResult& result) {
    qCInfo(lcGames, "Game finished: %s", qUtf8Printable(result.description()));
    logForUser(QStringLiteral("🏁 ") + result.description());
    // The handler is taken out first, so a result reaches it at most once; with no handler, the
    // game is only logged.
    auto handler = std::exchange(completionHandler, nullptr);
    if (!handler)
        return;
    pendingResult_ = PendingResult{std::move(handler), result};
    // The handler is held with its result until resultDelay passes or cleanup delivers it sooner.
    resultTimer_.start(timings_.resultDelay);
}

void GameViewModel::deliverPendingResult() {
    resultTimer_.stop();
    // The timer is stopped and the slot cleared before the call, so a handler that starts a new
    // game, and with it a cleanup, finds nothing pending.
    auto pending = std::exchange(pendingResult_, std::nullopt);
    if (pending)
        pending->handler(pending->result);
}

void GameViewModel::dismiss() {
    // The game and whether a result is pending are read before cleanup resets them. cleanup itself
    // delivers a finished game's result, so only an unfinished game gets a partial result here.
    const auto game = activeGame_;
    const bool finished = pendingResult_.has_value();
    cleanup();
    if (!game || finished)
        return;
    auto handler = std::exchange(completionHandler, nullptr);
    if (handler)
        handler(partialResult(*game));
}

// An unfinished tic-tac-toe game reads as a draw. Snake keeps its score so far, and hangman
// reports its guesses so far with won taken from the state.
GameResult GameViewModel::partialResult(GameType game) const {
    switch (game) {
        case GameType::ticTacToe:
            return GameResult::ticTacToe(std::nullopt);
        case GameType::snake:
            return GameResult::snake(snake_.score);
        case GameType::hangman:
            return hangmanResult();
    }
    // Reached only for a value outside the enumerators.
    return GameResult::ticTacToe(std::nullopt);
}

void GameViewModel::setActiveGame(std::optional<GameType> game) {
    // Each setter emits only on a real change, so setting the same value again wakes no view.
    if (activeGame_ == game)
        return;
    activeGame_ = game;
    emit activeGameChanged();
}

void GameViewModel::setTicTacToe(const TicTacToeState& state) {
    if (ticTacToe_ == state)
        return;
    ticTacToe_ = state;
    emit ticTacToeChanged();
}

void GameViewModel::setSnake(const SnakeState& state) {
    if (snake_ == state)
        return;
    snake_ = state;
    emit snakeChanged();
}

void GameViewModel::setHangman(const HangmanState& state) {
    if (hangman_ == state)
        return;
    hangman_ = state;
    emit hangmanChanged();
}

void GameViewModel::setHangmanAwaitingWord(bool awaiting) {
    if (hangmanAwaitingWord_ == awaiting)
        return;
    hangmanAwaitingWord_ = awaiting;
    emit hangmanAwaitingWordChanged();
}

#include "moc_game_view_model.cpp"
