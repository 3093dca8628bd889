#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

// True once `predicate` holds, false if it still does not after `timeoutMs`;
// the main thread's events run meanwhile. Unlike QTest::qWaitFor, which
// sleeps 10 ms after every pass over the events, each event is handled as it
// comes: a model call, a think cycle or a card typing its text is a long
// chain of small steps, and there every step would cost those 10 ms. A tick
// still checks conditions that no event of this thread announces.
template <typename Predicate>
[[nodiscard]] bool waitUntil(Predicate predicate, int timeoutMs = 5000) {
    if (predicate())
        return true;
    const QDeadlineTimer deadline(timeoutMs, Qt::PreciseTimer);
    QTimer tick;
    tick.start(10);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (predicate())
            return true;
    }
    return predicate();
}
