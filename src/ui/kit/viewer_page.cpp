#include "ui/kit/viewer_page.h"

#include <QEvent>
#include <QVBoxLayout>

ViewerPage::ViewerPage(QWidget* page, Factory factory, OnWindowClose onWindowClose)
    : QObject(page), page_(page), factory_(std::move(factory)), onWindowClose_(onWindowClose) {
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
    if (event->type() == QEvent::Hide && view_ && endsShowing(*event)) {
        QWidget* leaving = view_;
        view_ = nullptr;
        leaving->hide();
        leaving->deleteLater();
    }
    return false;
}

// The window system hides the pages of a minimized window, which still shows
// its tab. A page hidden by the app while its window stays visible was left
// for another tab; one hidden with its window ends as the page asked.
bool ViewerPage::endsShowing(const QEvent& hide) const {
    if (hide.spontaneous())
        return false;
    return page_->window()->isVisible() || onWindowClose_ == OnWindowClose::dropView;
}
