#pragma once

#include "cards/games/board_style.h"

#include <QPointer>
#include <QWidget>

class GameViewModel;
class QVariantAnimation;

// A board below the game card's header. It lays out and paints in the card's
// full-size units and is shown shrunk by the card's scale, so it looks the
// same in small mode, only smaller. It follows the view model and passes the
// user's clicks on; the rules live in the view model.
class GameBoardView : public QWidget {
    Q_OBJECT
public:
    GameBoardView(GameViewModel* gameVM, const BoardStyle& style, double scale, double layoutWidth, QWidget* parent);

    double layoutHeight() const { return layoutHeight_; }

signals:
    // The board grew or shrank: the card lays itself out again.
    void layoutHeightChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    virtual void paintBoard(QPainter& painter) = 0;
    virtual double computeLayoutHeight() const = 0;

    // Re-measures and repaints; call after every change of the game.
    void refresh();
    QPointF toLayout(const QPointF& widgetPos) const { return widgetPos / scale_; }
    QRectF toWidget(const QRectF& layoutRect) const;
    double layoutWidth() const { return layoutWidth_; }
    double scale() const { return scale_; }

    // Overlays and areas that come and go ease in over 0.35 s; 0 to 1.
    void startTransition();
    double transition() const { return transition_; }

    QPointer<GameViewModel> gameVM_;
    BoardStyle style_;

private:
    double scale_;
    double layoutWidth_;
    double layoutHeight_ = 0;
    double transition_ = 1;
    QPointer<QVariantAnimation> transitionAnimation_;
};
