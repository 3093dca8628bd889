#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

// Fills an empty settings page with a view built when the page's tab is
// selected, and drops the view when another tab is selected, so each visit
// starts with fresh filters and the stores are read only while shown.
// Minimizing the window keeps the view; closing it keeps or drops the view
// as the page asks.
class ViewerPage : public QObject {
public:
    using Factory = std::function<QWidget*()>;
    enum class OnWindowClose { keepView, dropView };

    ViewerPage(QWidget* page, Factory factory, OnWindowClose onWindowClose = OnWindowClose::keepView);

    QWidget* view() const { return view_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool endsShowing(const QEvent& hide) const;

    QWidget* page_;
    Factory factory_;
    OnWindowClose onWindowClose_;
    QPointer<QWidget> view_;
};
