/*
 * Reads logind's LidClosed property over the system bus without blocking. The constructor and each
 * refresh() send a Properties.Get call, and the reply handler stores the answer in closed_ and
 * emits changed() only when it differs from the stored value. A failed reply leaves closed_ as it
 * was.
 */
#include "platform/logind_lid_switch.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

LogindLidSwitch::LogindLidSwitch(QObject* parent) : QObject(parent) {
    refresh();
}

void LogindLidSwitch::refresh() {
    // A call on a bus that never connected is never answered.
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return;
    QDBusMessage get = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.freedesktop.login1.Manager") << QStringLiteral("LidClosed");
    // The watcher is parented to this object, so it goes with it if no reply ever comes; otherwise
    // the handler frees it.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(get), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *watcher;
        if (reply.isError())
            return;
        const bool closed = reply.value().variant().toBool();
        if (closed == closed_)
            return;
        closed_ = closed;
        emit changed();
    });
}

#include "moc_logind_lid_switch.cpp"
