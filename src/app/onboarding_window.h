#pragma once

#include <QWidget>

class OnboardingView;

// The first-run window around the onboarding view: titled, 480 by 400, with
// no close button. The window manager can still close it (Alt+F4); closed()
// tells the app shell, which treats it as "later".
class OnboardingWindow : public QWidget {
    Q_OBJECT
public:
    explicit OnboardingWindow(OnboardingView* view);

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
};
