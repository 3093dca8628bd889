/*
 * Wraps one page widget in a frameless scroll area that resizes the page to its width. Subclasses
 * fill the page's padded column through column(), and a WheelGuard on the page watches the
 * controls they add.
 */
#include "ui/kit/scrolling_tab.h"

#include "ui/kit/wheel_guard.h"

#include <QVBoxLayout>

ScrollingTab::ScrollingTab(QWidget* parent) : QScrollArea(parent) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    // With the bar always on, its width is reserved from the start, so the column does not narrow
    // once the content grows past the viewport.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* page = new QWidget;
    column_ = new QVBoxLayout(page);
    column_->setContentsMargins(24, 24, 24, 24);
    column_->setSpacing(24);
    new WheelGuard(page);
    setWidget(page);
}

#include "moc_scrolling_tab.cpp"
