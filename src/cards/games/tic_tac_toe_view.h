#pragma once

#include "cards/games/board_tickers.h"
#include "cards/games/game_board_view.h"

// The 3 x 3 board: the user's X, the agent's O, dimmed with thinking dots
// while the agent chooses, and a banner once the game is decided.
class TicTacToeView : public GameBoardView {
    Q_OBJECT
public:
    TicTacToeView(GameViewModel* gameVM, const BoardStyle& style, double cellSize, double scale, double layoutWidth,
                  QWidget* parent);

    QRectF cellRect(int index) const;

protected:
    void paintBoard(QPainter& painter) override;
    double computeLayoutHeight() const override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    static constexpr double spacing = 4;
    static constexpr double padding = 8;

    void gameChanged();
    int cellAt(const QPointF& widgetPos) const;
    bool isAgentThinking() const;
    bool isDisabled() const;
    QRectF gridRect() const;
    void paintCell(QPainter& painter, int index);
    void paintGameOver(QPainter& painter);

    double cellSize_;
    int hoveredCell_ = -1;
    int pressedCell_ = -1;
    bool hadResult_ = false;
    ThinkingDots dots_;
};
