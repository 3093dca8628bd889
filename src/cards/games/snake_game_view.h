#pragma once

#include "cards/games/board_tickers.h"
#include "cards/games/game_board_view.h"

// The snake's grid with its score, a blinking start prompt and key hint
// until the first key, and a banner when the snake has crashed. Keys reach
// the game through the card's key monitor, not through this board.
class SnakeGameView : public GameBoardView {
    Q_OBJECT
public:
    SnakeGameView(GameViewModel* gameVM, const BoardStyle& style, double cellSize, double scale, double layoutWidth,
                  QWidget* parent);

    QRectF gridRect() const;

protected:
    void paintBoard(QPainter& painter) override;
    double computeLayoutHeight() const override;

private:
    static constexpr double padding = 8;
    static constexpr double spacing = 10;
    static constexpr double cellGap = 1;
    static constexpr double gridPadding = 2;

    void gameChanged();
    QColor cellColor(int x, int y) const;
    void paintGrid(QPainter& painter);
    void paintGameOver(QPainter& painter);

    double cellSize_;
    bool wasGameOver_ = false;
    BlinkingText blinking_;
};
