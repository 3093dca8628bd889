#include "support/window_managed_display.h"

#include "support/stop_process.h"
#include "support/wait_until.h"

WindowManagedDisplay::~WindowManagedDisplay() {
    stopProcess(windowManager_);
}

bool WindowManagedDisplay::start(int timeoutMs) {
    if (!server_.start(timeoutMs))
        return false;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), name());
    windowManager_.setProcessEnvironment(environment);
    windowManager_.setStandardOutputFile(QProcess::nullDevice());
    windowManager_.setStandardErrorFile(QProcess::nullDevice());
    windowManager_.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    return waitUntil([this] { return managed(); }, timeoutMs);
}

// A window manager that follows the desktop conventions names its check
// window on the root once it has taken the screen over.
bool WindowManagedDisplay::managed() const {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-display"), name(), QStringLiteral("-root"),
                                          QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
    return xprop.waitForFinished(2000) && xprop.readAllStandardOutput().contains("window id");
}
