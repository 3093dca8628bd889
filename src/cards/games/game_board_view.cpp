/*
 * Base widget for game boards. It paints in full-size layout units by scaling the painter, and
 * takes its size from the subclass's computeLayoutHeight. Subclasses call refresh after each game
 * change; refresh resizes the widget, signals a height change to the card and schedules a repaint.
 * startTransition animates a value from 0 to 1, which subclasses read while painting.
 */
#include "cards/games/game_board_view.h"

#include "games/game_view_model.h"

#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

GameBoardView::GameBoardView(GameViewModel* gameVM, const BoardStyle& style, double scale, double layoutWidth,
                             QWidget* parent)
    : QWidget(parent), gameVM_(gameVM), style_(style), scale_(scale), layoutWidth_(layoutWidth) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
}

QRectF GameBoardView::toWidget(const QRectF& layoutRect) const {
    return QRectF(layoutRect.topLeft() * scale_, layoutRect.size() * scale_);
}

void GameBoardView::refresh() {
    const double height = computeLayoutHeight();
    // Rounding up keeps the whole scaled layout visible: width 612.3 at scale 0.5 gives 306.15,
    // which becomes 307 pixels.
    const QSize size(int(std::ceil(layoutWidth_ * scale_)), int(std::ceil(height * scale_)));
    if (size != this->size())
        setFixedSize(size);
    if (height != layoutHeight_) {
        layoutHeight_ = height;
        emit layoutHeightChanged();
    }
    update();
}

void GameBoardView::startTransition() {
    // The running animation was started with DeleteWhenStopped, so stopping it deletes it and the
    // QPointer clears.
    if (transitionAnimation_)
        transitionAnimation_->stop();
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(350);
    // OutBack overshoots, so transition can briefly exceed 1; code that needs a strict range
    // clamps it.
    animation->setEasingCurve(QEasingCurve::OutBack);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        transition_ = value.toDouble();
        update();
    });
    transition_ = 0;
    transitionAnimation_ = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void GameBoardView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(scale_, scale_);
    paintBoard(painter);
}

#include "moc_game_board_view.cpp"
