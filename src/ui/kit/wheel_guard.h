#pragma once

#include <QObject>

class QWidget;

// Lets the wheel scroll a page instead of changing the slider, spin box or
// menu that happens to pass under the pointer: such a control takes the
// wheel only while it has focus, and the wheel never gives it focus. Covers
// every control inside the page, also those added after the guard.
class WheelGuard : public QObject {
public:
    explicit WheelGuard(QWidget* page);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QObject* object);
    bool guards(const QObject* object) const;
    void keepFocusFromTheWheel(QObject* object) const;

    QWidget* page_;
};
