#pragma once

#include <QCoreApplication>
#include <QTimer>

// Ends a turn of the event loop the way the tray's Quit ends the app's, so
// what is connected to QCoreApplication::aboutToQuit runs.
inline void quitApp() {
    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
}
