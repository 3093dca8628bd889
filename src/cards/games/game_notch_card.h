#pragma once

#include "cards/games/board_style.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

class GameBoardView;
class GameCardButton;
class GameViewModel;
class AppSettings;

// The card that hangs from the notch while a game runs: the character's face
// and name with the game's title, the board of the active game and a DISMISS
// button. It lays out at full size (660 wide) and shows itself shrunk by the
// scale it is given; while on screen it holds the game's key monitor.
class GameNotchCard : public QWidget {
    Q_OBJECT
public:
    static constexpr double cardWidth = 660;

    GameNotchCard(GameViewModel* gameVM, AppSettings* settings, double scale, QWidget* parent);
    ~GameNotchCard() override;

    double baseFontSize() const;
    QString title() const;
    GameBoardView* board() const { return board_; }
    GameCardButton* dismissButton() const { return dismissButton_; }
    QSizeF layoutSize() const { return {cardWidth, layoutHeight_}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    static constexpr double sideMargin = 24;
    static constexpr double topMargin = 8;
    static constexpr double bottomMargin = 24;
    static constexpr double rowSpacing = 16;
    static constexpr double faceSize = 60;

    BoardStyle boardStyle() const;
    // The player's name, one entry per line it has.
    QStringList nameLines() const;
    void rebuild();
    void relayout();
    void characterChanged();
    void activeGameChanged();
    void holdKeyMonitor(bool hold);

    double spacerHeight() const;
    double headerHeight() const;
    QRectF dismissRect() const;
    void paintHeader(QPainter& painter);

    QPointer<GameViewModel> gameVM_;
    QPointer<AppSettings> settings_;
    double scale_;
    QImage face_;
    GameBoardView* board_ = nullptr;
    GameCardButton* dismissButton_;
    double layoutHeight_ = 0;
    bool holdsKeyMonitor_ = false;
};
