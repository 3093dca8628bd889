#include "games/game_key_monitor.h"

#include "games/game_view_model.h"

#include <QKeyEvent>

#include <optional>

namespace {

// X11 key codes of the evdev driver for the keys in the W, A, S, D positions.
constexpr quint32 scanCodeW = 25;
constexpr quint32 scanCodeA = 38;
constexpr quint32 scanCodeS = 39;
constexpr quint32 scanCodeD = 40;

std::optional<SnakeDirection> arrowDirection(int key) {
    switch (key) {
        case Qt::Key_Up:
            return SnakeDirection::up;
        case Qt::Key_Down:
            return SnakeDirection::down;
        case Qt::Key_Left:
            return SnakeDirection::left;
        case Qt::Key_Right:
            return SnakeDirection::right;
        default:
            return std::nullopt;
    }
}

std::optional<SnakeDirection> scanCodeDirection(quint32 scanCode) {
    switch (scanCode) {
        case scanCodeW:
            return SnakeDirection::up;
        case scanCodeA:
            return SnakeDirection::left;
        case scanCodeS:
            return SnakeDirection::down;
        case scanCodeD:
            return SnakeDirection::right;
        default:
            return std::nullopt;
    }
}

std::optional<SnakeDirection> letterKeyDirection(int key) {
    switch (key) {
        case Qt::Key_W:
            return SnakeDirection::up;
        case Qt::Key_A:
            return SnakeDirection::left;
        case Qt::Key_S:
            return SnakeDirection::down;
        case Qt::Key_D:
            return SnakeDirection::right;
        default:
            return std::nullopt;
    }
}

std::optional<SnakeDirection> snakeDirection(const QKeyEvent& event) {
    if (const auto direction = arrowDirection(event.key()))
        return direction;
    // Without a native scan code (other platforms, synthetic events) the
    // key's meaning is all there is to go by.
    if (event.nativeScanCode() != 0)
        return scanCodeDirection(event.nativeScanCode());
    return letterKeyDirection(event.key());
}

std::optional<QString> typedLetter(const QKeyEvent& event) {
    const QStringList characters = userPerceivedCharacters(event.text().toUpper());
    if (characters.size() != 1 || !isLetterCharacter(characters.first()))
        return std::nullopt;
    return characters.first();
}

}  // namespace

GameKeyMonitor::GameKeyMonitor(GameViewModel* gameViewModel) : gameViewModel_(gameViewModel) {
}

bool GameKeyMonitor::eventFilter(QObject* watched, QEvent* event) {
    // Every key press reaches the filter once for its window and again for
    // the widget it is meant for; judging it once, at the widget, is enough.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType() || !gameViewModel_)
        return QObject::eventFilter(watched, event);
    return handleKey(*static_cast<QKeyEvent*>(event));
}

bool GameKeyMonitor::handleKey(const QKeyEvent& event) {
    GameViewModel& game = *gameViewModel_;
    if (game.activeGame() == GameType::snake) {
        const auto direction = snakeDirection(event);
        if (!direction)
            return false;
        game.snakeChangeDirection(*direction);
        return true;
    }
    const bool takesTypedGuesses = game.activeGame() == GameType::hangman &&
                                   game.hangman().mode == HangmanMode::userGuesses && !game.hangman().isComplete &&
                                   !game.hangmanAwaitingWord();
    if (!takesTypedGuesses)
        return false;
    const auto letter = typedLetter(event);
    if (!letter)
        return false;
    game.hangmanGuess(*letter);
    return true;
}

#include "moc_game_key_monitor.cpp"
