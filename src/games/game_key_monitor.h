#pragma once

#include <QObject>
#include <QPointer>

class GameViewModel;
class QKeyEvent;

// Application-wide key filter for the running game: arrows and W/A/S/D steer
// the snake (letters by their physical position, so other layouts steer the
// same way), typed letters guess in user-guesses hangman.
class GameKeyMonitor : public QObject {
    Q_OBJECT
public:
    explicit GameKeyMonitor(GameViewModel* gameViewModel);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool handleKey(const QKeyEvent& event);

    QPointer<GameViewModel> gameViewModel_;
};
