#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

// Fills an empty settings page with a view built when the page's tab is
// selected, and drops the view when another tab is selected, so each visit
// starts with fresh filters and the stores are read only while shown.
// Hiding and showing the whole window keeps the view.
class ViewerPage : public QObject {
public:
    using Factory = std::function<QWidget*()>;

    ViewerPage(QWidget* page, Factory factory);

    QWidget* view() const { return view_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* page_;
    Factory factory_;
    QPointer<QWidget> view_;
};
