/*
 * Subscribes to logind's PrepareForSleep signal on the system bus and turns its false argument,
 * sent on resume, into didWake(); the true argument sent before suspend is ignored.
 */
#include "platform/sleep_watcher.h"

#include <QDBusConnection>

SleepWatcher::SleepWatcher(QObject* parent) : QObject(parent) {
    QDBusConnection::systemBus().connect(QStringLiteral("org.freedesktop.login1"),
                                         QStringLiteral("/org/freedesktop/login1"),
                                         QStringLiteral("org.freedesktop.login1.Manager"),
                                         QStringLiteral("PrepareForSleep"), this, SLOT(prepareForSleep(bool)));
}

void SleepWatcher::prepareForSleep(bool goingToSleep) {
    if (!goingToSleep)
        emit didWake();
}

#include "moc_sleep_watcher.cpp"
