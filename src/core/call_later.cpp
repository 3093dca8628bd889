/*
 * Queues `call` on the application object so it runs on a later event-loop pass.
 */
#include "core/call_later.h"

#include <QCoreApplication>

void callLater(std::function<void()> call) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(call), Qt::QueuedConnection);
}
