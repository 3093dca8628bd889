/*
 * Declares the view model for the single running game: the per-game states for tic-tac-toe, snake
 * and hangman, the character shown beside the game, and the machinery that hands a finished game's
 * result back. Public start methods take the character's name, accent colour and face data along
 * with the game. Input methods such as ticTacToeTap, snakeChangeDirection and hangmanGuess change
 * the matching state, and each piece of state has its own change signal for the view to redraw
 * from. Two timers, a counter of started games and a stored pending result are shared by the
 * agent, snake and result-delivery helpers.
 */
#pragma once

#include "games/game_result.h"
#include "games/game_start.h"
#include "games/game_timings.h"
#include "games/game_type.h"
#include "games/hangman_state.h"
#include "games/snake_state.h"
#include "games/tic_tac_toe_state.h"
#include "state/color.h"
#include "state/tic_tac_toe_difficulty.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class GameKeyMonitor;
class AppSettings;

// The one game in progress and everything the game card shows of it. Starters
// set completionHandler, start a game and receive its result once: 2 s after
// the game ends, or at once with the result so far when it is dismissed.
class GameViewModel : public QObject {
    Q_OBJECT
public:
    // A default-constructed GameTimings is used unless the caller passes its own, for example to
    // shorten delays.
    explicit GameViewModel(GameTimings timings = {}, QObject* parent = nullptr);
    // Declared here and defined out of line, so the owned GameKeyMonitor, known here only by its
    // forward declaration, is complete wherever the unique_ptr deletes it.
    ~GameViewModel() override;

    std::optional<GameType> activeGame() const { return activeGame_; }
    QString characterName() const { return characterName_; }
    QString characterAccentHex() const { return characterAccentHex_; }
    QByteArray characterFaceData() const { return characterFaceData_; }
    const TicTacToeState& ticTacToe() const { return ticTacToe_; }
    const SnakeState& snake() const { return snake_; }
    const HangmanState& hangman() const { return hangman_; }
    bool hangmanAwaitingWord() const { return hangmanAwaitingWord_; }

    // Read for the tic-tac-toe difficulty; the agent plays hard without it.
    QPointer<AppSettings> settings;

    std::function<void(const GameResult&)> completionHandler;

    void startTicTacToe(const QString& characterName, const QString& accentHex, const QByteArray& faceData);
    void startSnake(const QString& characterName, const QString& accentHex, const QByteArray& faceData);
    void startHangman(const QString& word, HangmanMode mode, const QString& characterName, const QString& accentHex,
                      const QByteArray& faceData);
    // The one of the three above that `game.type` names.
    void start(const GameStart& game);

    void ticTacToeTap(int index);
    void snakeChangeDirection(SnakeDirection direction);
    void submitHangmanWord(const QString& word);
    void hangmanGuess(const QString& letter);

    void installGameKeyMonitor();
    void removeGameKeyMonitor();
    bool isGameKeyMonitorInstalled() const { return gameKeyMonitor_ != nullptr; }

    void dismiss();

signals:
    void activeGameChanged();
    void characterChanged();
    void ticTacToeChanged();
    void snakeChanged();
    void hangmanChanged();
    void hangmanAwaitingWordChanged();

private:
    // Holds a handler together with the result it is to receive, so both are kept as one value
    // while the result waits.
    struct PendingResult {
        std::function<void(const GameResult&)> handler;
        GameResult result;
    };

    void cleanup();
    void beginGame(GameType type, const QString& characterName, const QString& accentHex, const QByteArray& faceData);
    void setActiveGame(std::optional<GameType> game);
    void setTicTacToe(const TicTacToeState& state);
    void setSnake(const SnakeState& state);
    void setHangman(const HangmanState& state);
    void setHangmanAwaitingWord(bool awaiting);

    void agentTicTacToeReply(quint64 generation, TicTacToeDifficulty difficulty);
    TicTacToeDifficulty currentDifficulty() const;
    void settleTicTacToe(TicTacToeCell mover);
    void snakeStep();
    void startSnakeTimer();
    void startAgentHangmanLoop();
    // Static, and given a QPointer instead of using this, so the coroutine can see whether the
    // model was destroyed while it was suspended; the generation and timings are passed by value
    // for the same reason.
    static QCoro::Task<> runAgentHangmanLoop(QPointer<GameViewModel> self, quint64 generation, GameTimings timings);
    bool agentHangmanStep();
    GameResult hangmanResult() const;
    GameResult partialResult(GameType game) const;

    void finishGame(const GameResult& result);
    void deliverPendingResult();

    GameTimings timings_;
    // Count of games started, handed as a quint64 to the agent's tic-tac-toe reply and to the
    // hangman loop along with the work it tags.
    quint64 generation_ = 0;
    std::optional<GameType> activeGame_;
    QString characterName_;
    QString characterAccentHex_ = Color::defaultAccentHex;
    QByteArray characterFaceData_;
    TicTacToeState ticTacToe_;
    SnakeState snake_;
    HangmanState hangman_;
    bool hangmanAwaitingWord_ = false;

    // Both timers are owned by value and are destroyed with the model.
    QTimer snakeTimer_;
    QTimer resultTimer_;
    std::optional<PendingResult> pendingResult_;
    // Null while no monitor is installed; isGameKeyMonitorInstalled reads exactly this.
    std::unique_ptr<GameKeyMonitor> gameKeyMonitor_;
};
