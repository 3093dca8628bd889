/*
 * Brings up a private Xvfb server through VirtualDisplay, then runs Openbox with DISPLAY pointing
 * at it, and reports success only once xprop finds the window manager's check window on that
 * server's root. start() spends one deadline across both steps and returns the first failure as
 * text. The destructor stops the window manager before the VirtualDisplay member is destroyed.
 */
#include "support/window_managed_display.h"

#include "support/stop_process.h"
#include "support/wait_until.h"

#include <QDeadlineTimer>

WindowManagedDisplay::~WindowManagedDisplay() {
    stopProcess(windowManager_);
}

std::optional<QString> WindowManagedDisplay::start(int timeoutMs) {
    // The deadline starts before the server does, so the server's start-up time is taken off the
    // window manager's wait; if the server used all of it, remainingTime() is 0 and waitUntil
    // checks only once.
    const QDeadlineTimer deadline(timeoutMs);
    if (std::optional<QString> failure = server_.start(timeoutMs))
        return failure;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), name());
    windowManager_.setProcessEnvironment(environment);
    windowManager_.setStandardOutputFile(QProcess::nullDevice());
    windowManager_.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    // Openbox exiting also ends the wait, so managed() is asked once more to tell an early exit
    // apart from a screen that was taken.
    if (!waitUntil([this] { return managed() || windowManager_.state() == QProcess::NotRunning; },
                   int(deadline.remainingTime())) ||
        !managed())
        return QStringLiteral("The window manager (openbox) did not take the screen of X server %1: ").arg(name()) +
               howItWent(windowManager_, timeoutMs);
    return std::nullopt;
}

// A window manager that follows the desktop conventions names its check
// window on the root once it has taken the screen over.
bool WindowManagedDisplay::managed() const {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-display"), name(), QStringLiteral("-root"),
                                          QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
    // Each call runs xprop to the end, blocking for up to 2 s, so every pass of the wait above
    // costs one such run.
    return xprop.waitForFinished(2000) && xprop.readAllStandardOutput().contains("window id");
}
