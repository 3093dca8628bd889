#include "ui/settings/viewer_page.h"

#include <QEvent>
#include <QVBoxLayout>

ViewerPage::ViewerPage(QWidget* page, Factory factory) : QObject(page), page_(page), factory_(std::move(factory)) {
    auto* layout = new QVBoxLayout(page_);
    layout->setContentsMargins(0, 0, 0, 0);
    page_->installEventFilter(this);
}

bool ViewerPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched != page_)
        return false;
    if (event->type() == QEvent::Show && !view_) {
        view_ = factory_();
        page_->layout()->addWidget(view_);
        // The page is already shown, so a child added now must be shown too.
        view_->show();
    }
    // A page hidden while its window stays visible was left for another tab.
    if (event->type() == QEvent::Hide && view_ && page_->window()->isVisible()) {
        QWidget* leaving = view_;
        view_ = nullptr;
        leaving->hide();
        leaving->deleteLater();
    }
    return false;
}
