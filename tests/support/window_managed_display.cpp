#include "support/window_managed_display.h"

#include "support/stop_process.h"
#include "support/wait_until.h"

WindowManagedDisplay::~WindowManagedDisplay() {
    stopProcess(windowManager_);
    stopProcess(server_);
}

// The server picks a free display number itself and writes it once it
// accepts clients, so parallel runs never race for one.
bool WindowManagedDisplay::start(int timeoutMs) {
    server_.setStandardErrorFile(QProcess::nullDevice());
    server_.start(QStringLiteral("Xvfb"),
                  {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                   QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!waitUntil([this] { return server_.canReadLine(); }, timeoutMs))
        return false;
    name_ = QLatin1Char(':') + QString::fromLatin1(server_.readLine().trimmed());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), name_);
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
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-display"), name_, QStringLiteral("-root"),
                                          QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
    return xprop.waitForFinished(2000) && xprop.readAllStandardOutput().contains("window id");
}
