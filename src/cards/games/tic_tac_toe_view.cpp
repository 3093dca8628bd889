/*
 * Paints the 3 x 3 tic-tac-toe board from the view model and turns clicks into moves. Cells are
 * indexed 0 to 8 row by row, and cellRect is the one geometry that both painting and the hit test
 * in cellAt use. A move is sent to ticTacToeTap only when press and release are left clicks on the
 * same cell, the cell is empty, the game is undecided and the agent is not thinking. gameChanged
 * starts the banner transition when a result first appears and runs the thinking dots only while
 * the agent is choosing.
 */
#include "cards/games/tic_tac_toe_view.h"

#include "games/game_view_model.h"
#include "state/system_color.h"

#include <QMouseEvent>
#include <QPainter>

using namespace BoardPainting;

TicTacToeView::TicTacToeView(GameViewModel* gameVM, const BoardStyle& style, double cellSize, double scale,
                             double layoutWidth, QWidget* parent)
    : GameBoardView(gameVM, style, scale, layoutWidth, parent), cellSize_(cellSize) {
    // Without mouse tracking, move events would arrive only while a button is held, and the hover
    // preview would not follow the pointer.
    setMouseTracking(true);
    connect(gameVM, &GameViewModel::ticTacToeChanged, this, &TicTacToeView::gameChanged);
    connect(&dots_, &ThinkingDots::ticked, this, qOverload<>(&QWidget::update));
    // Seeded before the first gameChanged, so a board opened on a finished game shows its banner
    // without replaying the transition.
    hadResult_ = gameVM->ticTacToe().result.has_value();
    gameChanged();
}

void TicTacToeView::gameChanged() {
    if (!gameVM_)
        return;
    const bool hasResult = gameVM_->ticTacToe().result.has_value();
    if (hasResult && !hadResult_)
        startTransition();
    hadResult_ = hasResult;
    dots_.setRunning(isAgentThinking());
    refresh();
}

bool TicTacToeView::isAgentThinking() const {
    // Thinking counts only while there is no result, so the dots stop and the board undims once
    // the game is decided, even if the flag stays set.
    return gameVM_ && gameVM_->ticTacToe().agentThinking && !gameVM_->ticTacToe().result;
}

bool TicTacToeView::isDisabled() const {
    // Clicks are refused with no view model, after a result, or while the agent is choosing.
    return !gameVM_ || gameVM_->ticTacToe().result || gameVM_->ticTacToe().agentThinking;
}

double TicTacToeView::computeLayoutHeight() const {
    // e.g. cells of 60: 8 + 180 + 8 + 8 = 204, the two gaps of 4 being the spacing between rows.
    return padding + 3 * cellSize_ + 2 * spacing + padding;
}

QRectF TicTacToeView::gridRect() const {
    // spacing serves as the gap between cells.
    const double side = 3 * cellSize_ + 2 * spacing;
    return QRectF((layoutWidth() - side) / 2, padding, side, side);
}

QRectF TicTacToeView::cellRect(int index) const {
    const QRectF grid = gridRect();
    // Column is index % 3 and row is index / 3; e.g. index 5 with cells of 60 lies at column 2 and
    // row 1, offset 128 across and 64 down.
    return QRectF(grid.left() + (index % 3) * (cellSize_ + spacing), grid.top() + (index / 3) * (cellSize_ + spacing),
                  cellSize_, cellSize_);
}

int TicTacToeView::cellAt(const QPointF& widgetPos) const {
    // Widget positions are mapped into the layout coordinates that cellRect uses before testing.
    const QPointF pos = toLayout(widgetPos);
    for (int index = 0; index < 9; ++index) {
        if (cellRect(index).contains(pos))
            return index;
    }
    // -1 covers the gaps between cells as well as everything outside the grid.
    return -1;
}

void TicTacToeView::mouseMoveEvent(QMouseEvent* event) {
    const int cell = cellAt(event->position());
    // Repaint only when the hovered cell changes, not on every move.
    if (cell != hoveredCell_) {
        hoveredCell_ = cell;
        update();
    }
}

void TicTacToeView::leaveEvent(QEvent*) {
    // No move event follows the pointer out of the widget, so the hover would stay drawn without
    // this.
    hoveredCell_ = -1;
    update();
}

void TicTacToeView::mousePressEvent(QMouseEvent* event) {
    // A press with any other button clears the pressed cell, so its release cannot count as a
    // click.
    pressedCell_ = event->button() == Qt::LeftButton ? cellAt(event->position()) : -1;
}

void TicTacToeView::mouseReleaseEvent(QMouseEvent* event) {
    const int cell = cellAt(event->position());
    // A press on one cell released on another is not a click.
    const bool clicked = event->button() == Qt::LeftButton && cell >= 0 && cell == pressedCell_;
    pressedCell_ = -1;
    // board[cell] is read only after clicked has ensured cell >= 0.
    if (!clicked || !gameVM_ || isDisabled() || gameVM_->ticTacToe().board[cell] != TicTacToeCell::empty)
        return;
    gameVM_->ticTacToeTap(cell);
}

void TicTacToeView::paintBoard(QPainter& painter) {
    if (!gameVM_)
        return;
    painter.save();
    // Cells are dimmed while the agent thinks; save and restore keep the dots and the banner at
    // full opacity.
    painter.setOpacity(isAgentThinking() ? 0.6 : 1.0);
    for (int index = 0; index < 9; ++index)
        paintCell(painter, index);
    painter.restore();
    if (isAgentThinking())
        drawCentredText(painter, gridRect(), dots_.text(), style_.font(1.4), withOpacity(style_.textColor, 0.6));
    if (gameVM_->ticTacToe().result)
        paintGameOver(painter);
}

void TicTacToeView::paintCell(QPainter& painter, int index) {
    const TicTacToeState& state = gameVM_->ticTacToe();
    const TicTacToeCell cell = state.board[index];
    // A cell is highlighted when the optional winning line contains its index.
    const bool winning = state.winningLine && std::find(state.winningLine->begin(), state.winningLine->end(), index) !=
                                                  state.winningLine->end();
    // Hover has no effect while clicks are refused.
    const bool hovered = hoveredCell_ == index && !isDisabled();
    const QRectF rect = cellRect(index);
    if (winning) {
        fillAndStrokeInside(painter, rect, 6, withOpacity(style_.accentColor, 0.2),
                            withOpacity(style_.accentColor, 0.6), 1.2);
    } else {
        // Hovering an occupied cell does not brighten it.
        const double fill = hovered && cell == TicTacToeCell::empty ? 0.15 : 0.08;
        fillAndStrokeInside(painter, rect, 6, withOpacity(style_.borderColor, fill),
                            withOpacity(style_.borderColor, 0.5), 1.2);
    }
    const QFont font = style_.font(1.2);
    switch (cell) {
        case TicTacToeCell::x:
            drawCentredText(painter, rect, QStringLiteral("X"), font, style_.textColor);
            break;
        case TicTacToeCell::o:
            drawCentredText(painter, rect, QStringLiteral("O"), font, style_.accentColor);
            break;
        case TicTacToeCell::empty:
            // A faint X previews the user's move on the hovered empty cell.
            if (hovered)
                drawCentredText(painter, rect, QStringLiteral("X"), font, withOpacity(style_.textColor, 0.15));
            break;
    }
}

void TicTacToeView::paintGameOver(QPainter& painter) {
    const TicTacToeResult result = *gameVM_->ticTacToe().result;
    QString text = QStringLiteral("YOU LOSE!");
    QColor color = SystemColor::red;
    // The draw check comes first, so winner is dereferenced only for a decided game. Any winner
    // other than X keeps the loss text.
    if (result.isDraw()) {
        text = QStringLiteral("DRAW!");
        color = style_.textColor;
    } else if (*result.winner == TicTacToeCell::x) {
        text = QStringLiteral("YOU WIN!");
        color = SystemColor::green;
    }
    const QFont font = style_.font(1.4);
    const QSizeF textSize(textWidth(text, font), style_.lineHeight(1.4));
    const QRectF grid = gridRect();
    // The panel is the text plus 20 on every side, centred on the grid.
    const QRectF panel(grid.center() - QPointF(textSize.width() / 2 + 20, textSize.height() / 2 + 20),
                       textSize + QSizeF(40, 40));
    painter.save();
    const double progress = transition();
    painter.setOpacity(std::clamp(progress, 0.0, 1.0));
    // Translating to the panel centre, scaling and translating back makes it grow about its
    // centre, from 0.8 at progress 0 to 1.0 at 1; e.g. progress 0.5 gives 0.9.
    painter.translate(panel.center());
    painter.scale(0.8 + 0.2 * progress, 0.8 + 0.2 * progress);
    painter.translate(-panel.center());
    fillAndStrokeInside(painter, panel, 12, withOpacity(Qt::black, 0.75), Qt::transparent, 0);
    drawGlowingText(painter, panel.adjusted(20, 20, -20, -20), text, font, color, 0.6, 8);
    painter.restore();
}

#include "moc_tic_tac_toe_view.cpp"
