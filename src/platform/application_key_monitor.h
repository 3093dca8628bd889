#pragma once

#include <QObject>
#include <functional>

class QKeyEvent;
class QWidget;

// Sees the key presses of every window of the application before their
// focused widget does, like a local key monitor. The handler returns true to
// swallow the key press. Removed with the object.
class ApplicationKeyMonitor : public QObject {
    Q_OBJECT
public:
    // The target is the widget the key press is addressed to.
    using Handler = std::function<bool(QKeyEvent* event, QWidget* target)>;

    explicit ApplicationKeyMonitor(Handler handler, QObject* parent = nullptr);
    ~ApplicationKeyMonitor() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Handler handler_;
};
