#pragma once

#include "support/wait_until.h"

#include <QtTest/qtestspontaneevent.h>
#include <QApplication>
#include <QWheelEvent>
#include <QWidget>

#include <gtest/gtest.h>

// One notch of a mouse wheel over the middle of `target`, delivered as the
// window system delivers it: an event the target ignores goes on to its
// parents, as it does under a real pointer.
inline void turnWheel(QWidget* target, int notches = -1) {
    const QPointF position = QRectF(target->rect()).center();
    QWheelEvent event(position, target->mapToGlobal(position), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // sendEvent() would mark it as sent by the program, which stops at the
    // receiver.
    QSpontaneKeyEvent::setSpontaneous(&event);
    QApplication::instance()->notify(target, &event);
}

// Focus as a click or the Tab key gives it: the wheel never does.
inline void giveFocus(QWidget* control) {
    QApplication::setActiveWindow(control->window());
    control->setFocus();
    ASSERT_TRUE(waitUntil([control] { return control->hasFocus(); }));
}
