/*
 * Installs itself as an application-wide event filter, so every key press sent to a widget reaches
 * the handler before the widget. The destructor removes the filter again.
 */
#include "platform/application_key_monitor.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

ApplicationKeyMonitor::ApplicationKeyMonitor(Handler handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)) {
    QCoreApplication::instance()->installEventFilter(this);
}

ApplicationKeyMonitor::~ApplicationKeyMonitor() {
    // After the application object has been destroyed, instance() is null, so the removal is
    // guarded.
    if (auto* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool ApplicationKeyMonitor::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // Key presses addressed to objects that are not widgets, such as windows, pass through
    // untouched.
    if (!widget)
        return false;
    return handler_(static_cast<QKeyEvent*>(event), widget);
}

#include "moc_application_key_monitor.cpp"
