#include "ui/viewers/bottom_scroller.h"

#include <QListView>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QTimer>

namespace {

constexpr int kDurationMs = 150;

}  // namespace

BottomScroller::BottomScroller(QListView* list)
    : QObject(list), list_(list), animation_(new QPropertyAnimation(list->verticalScrollBar(), "value", this)) {
    animation_->setDuration(kDurationMs);
    animation_->setEasingCurve(QEasingCurve::OutCubic);
}

void BottomScroller::scrollToLastRow(bool animated) {
    if (pending_)
        return;
    pending_ = true;
    QTimer::singleShot(0, this, [this, animated] {
        pending_ = false;
        scrollNow(animated);
    });
}

// The last row at the bottom edge is where the scroll bar ends; the list
// computes that end while it scrolls there, so the jump is taken back and
// played as an animation.
void BottomScroller::scrollNow(bool animated) {
    const int rows = list_->model() ? list_->model()->rowCount() : 0;
    if (!list_->isVisible() || rows == 0)
        return;
    QScrollBar* bar = list_->verticalScrollBar();
    animation_->stop();
    const int from = bar->value();
    list_->scrollTo(list_->model()->index(rows - 1, 0), QAbstractItemView::PositionAtBottom);
    const int to = bar->value();
    if (!animated || from == to)
        return;
    bar->setValue(from);
    animation_->setStartValue(from);
    animation_->setEndValue(to);
    animation_->start();
}
