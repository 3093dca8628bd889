/*
 * Paints the snake game from the view model's snake state. It draws a score line, a square grid
 * whose cells are coloured as head, body, food or empty, and, until the first key, a blinking
 * prompt and a key hint under the grid. Once the game is over it fades in a panel on top.
 * gameChanged runs on every snakeChanged signal: it starts the transition only on the change into
 * game over, runs the blink timer only while the game is unstarted, and refreshes. Layout height,
 * cell painting and the banner all take their geometry from gridRect.
 */
#include "cards/games/snake_game_view.h"

#include "games/game_view_model.h"

#include "state/color.h"
#include "state/system_color.h"

#include <QPainter>
#include <QPainterPath>

using namespace BoardPainting;

namespace {

QColor gridBackground() {
    return Color::fromHex(QStringLiteral("#111111"));
}

QColor foodColor() {
    return Color::fromHex(QStringLiteral("#FF4444"));
}

QColor emptyCellColor() {
    return Color::fromHex(QStringLiteral("#1A1A1A"));
}

QString scoreText(int score) {
    return QStringLiteral("SCORE: ") + QString::number(score);
}

}  // namespace

SnakeGameView::SnakeGameView(GameViewModel* gameVM, const BoardStyle& style, double cellSize, double scale,
                             double layoutWidth, QWidget* parent)
    : GameBoardView(gameVM, style, scale, layoutWidth, parent), cellSize_(cellSize) {
    connect(gameVM, &GameViewModel::snakeChanged, this, &SnakeGameView::gameChanged);
    connect(&blinking_, &BlinkingText::ticked, this, qOverload<>(&QWidget::update));
    // Seeded from the current state before the first gameChanged, so a view created over a game
    // that has already ended does not replay the fade-in.
    wasGameOver_ = gameVM->snake().isGameOver;
    gameChanged();
}

void SnakeGameView::gameChanged() {
    if (!gameVM_)
        return;
    const SnakeState& snake = gameVM_->snake();
    // Only the step from running to over starts the transition; repeated notifications while the
    // game stays over leave it running undisturbed.
    if (snake.isGameOver && !wasGameOver_)
        startTransition();
    wasGameOver_ = snake.isGameOver;
    // Blink ticks cause repaints only while the prompt is shown; after the first key the timer
    // stops.
    blinking_.setRunning(!snake.isStarted);
    refresh();
}

QRectF SnakeGameView::gridRect() const {
    // A negative grid size is clamped to zero, which leaves a grid made of nothing but its
    // padding.
    const int cells = gameVM_ ? std::max(0, gameVM_->snake().gridSize) : 0;
    // Gaps only sit between cells, hence cells - 1, clamped for an empty grid; e.g. 20 cells of 10
    // give 200 + 19 * 1 + 2 * 2 = 223.
    const double side = cells * cellSize_ + std::max(0, cells - 1) * cellGap + 2 * gridPadding;
    // The grid starts below the band where paintBoard draws the score, which is padding plus one
    // score line plus spacing.
    const double top = padding + style_.lineHeight(0.75) + spacing;
    return QRectF((layoutWidth() - side) / 2, top, side, side);
}

double SnakeGameView::computeLayoutHeight() const {
    double height = gridRect().bottom() + padding;
    // This reserves the hint row only while unstarted, matching the condition paintBoard uses to
    // draw the hint, so the hint stays inside the layout.
    if (gameVM_ && !gameVM_->snake().isStarted)
        height += spacing + style_.lineHeight(0.5);
    return height;
}

QColor SnakeGameView::cellColor(int x, int y) const {
    const SnakeState& snake = gameVM_->snake();
    const GridPos cell{x, y};
    // The head is tested first: body contains it too, and without this order it would get the
    // dimmer body colour. The isEmpty check keeps first() off an empty body.
    if (!snake.body.isEmpty() && snake.body.first() == cell)
        return style_.accentColor;
    if (snake.body.contains(cell))
        return withOpacity(style_.accentColor, 0.7);
    // Body wins over food, so food lying under the snake is not shown.
    if (snake.food == cell)
        return foodColor();
    return emptyCellColor();
}

void SnakeGameView::paintBoard(QPainter& painter) {
    if (!gameVM_)
        return;
    const SnakeState& snake = gameVM_->snake();
    drawCentredText(painter, QRectF(0, padding, layoutWidth(), style_.lineHeight(0.75)), scoreText(snake.score),
                    style_.font(0.75), style_.textColor);
    paintGrid(painter);
    const QRectF grid = gridRect();
    if (!snake.isStarted) {
        if (blinking_.isVisible()) {
            // Two lines, spaced by the font's own height: the pixel font
            // leaves no leading of its own.
            const double line = style_.lineHeight(0.6) * 1.4;
            // The first line ends at the grid's vertical centre and the second starts there, so
            // the pair is centred on the grid.
            const QRectF first(grid.left(), grid.center().y() - line, grid.width(), line);
            drawCentredText(painter, first, QStringLiteral("PRESS A KEY"), style_.font(0.6), style_.textColor);
            drawCentredText(painter, first.translated(0, line), QStringLiteral("TO START"), style_.font(0.6),
                            style_.textColor);
        }
        // Drawn in the row below the grid that computeLayoutHeight adds while unstarted.
        drawCentredText(painter, QRectF(0, grid.bottom() + spacing, layoutWidth(), style_.lineHeight(0.5)),
                        QStringLiteral("WASD / ARROWS"), style_.font(0.5), withOpacity(style_.textColor, 0.3));
    }
    // Painted last so the panel lies over the grid.
    if (snake.isGameOver)
        paintGameOver(painter);
}

void SnakeGameView::paintGrid(QPainter& painter) {
    const QRectF grid = gridRect();
    QPainterPath outline;
    outline.addRoundedRect(grid, 4, 4);
    painter.save();
    // Clipping to the rounded outline trims the square corner cells to the grid's rounded corners.
    painter.setClipPath(outline);
    painter.fillRect(grid, gridBackground());
    const int cells = std::max(0, gameVM_->snake().gridSize);
    for (int y = 0; y < cells; ++y) {
        for (int x = 0; x < cells; ++x) {
            // e.g. x = 2 with cells of 10 sits at 2 + 2 * 11 = 24 from the grid's left.
            const QRectF cell(grid.left() + gridPadding + x * (cellSize_ + cellGap),
                              grid.top() + gridPadding + y * (cellSize_ + cellGap), cellSize_, cellSize_);
            painter.fillRect(cell, cellColor(x, y));
        }
    }
    painter.restore();
    // The border is stroked after restore, so the clip does not cut away its outer half.
    fillAndStrokeInside(painter, grid, 4, Qt::transparent, withOpacity(style_.borderColor, 0.6), 1.5);
}

void SnakeGameView::paintGameOver(QPainter& painter) {
    const QString title = QStringLiteral("GAME OVER");
    const QString score = scoreText(gameVM_->snake().score);
    const QFont titleFont = style_.font(1.1);
    const QFont scoreFont = style_.font(0.75);
    const double contentWidth = std::max(textWidth(title, titleFont), textWidth(score, scoreFont));
    const double titleHeight = style_.lineHeight(1.1);
    const double scoreHeight = style_.lineHeight(0.75);
    // The panel is the wider of the two texts plus 16 on each side; its height is title, an 8 gap,
    // score and 16 above and below.
    const QSizeF panelSize(contentWidth + 32, titleHeight + 8 + scoreHeight + 32);
    const QRectF panel(gridRect().center() - QPointF(panelSize.width() / 2, panelSize.height() / 2), panelSize);
    painter.save();
    // The clamp keeps the opacity within 0 to 1, whatever value transition() returns.
    painter.setOpacity(std::clamp(transition(), 0.0, 1.0));
    fillAndStrokeInside(painter, panel, 10, withOpacity(Qt::black, 0.8), Qt::transparent, 0);
    const QRectF titleRect(panel.left() + 16, panel.top() + 16, contentWidth, titleHeight);
    drawGlowingText(painter, titleRect, title, titleFont, SystemColor::red, 0.5, 6);
    drawCentredText(painter, QRectF(titleRect.left(), titleRect.bottom() + 8, contentWidth, scoreHeight), score,
                    scoreFont, style_.textColor);
    painter.restore();
}

#include "moc_snake_game_view.cpp"
