#include "support/window_managed_display.h"

#include "support/stop_process.h"
#include "support/wait_until.h"

#include <QDeadlineTimer>

namespace {

// Whether a child that did not come up started at all, is still starting
// or ended, and what it said.
QString howItWent(QProcess& process, int timeoutMs) {
    if (process.error() == QProcess::FailedToStart)
        return QStringLiteral("it could not be started: ") + process.errorString();
    const QString said = QString::fromLocal8Bit(process.readAllStandardError());
    if (process.state() != QProcess::NotRunning)
        return (QStringLiteral("still starting after %1 s. ").arg(timeoutMs / 1000) + said).trimmed();
    return (QStringLiteral("it exited with %1. ").arg(process.exitCode()) + said).trimmed();
}

}  // namespace

WindowManagedDisplay::~WindowManagedDisplay() {
    stopProcess(windowManager_);
    stopProcess(server_);
}

// The server picks a free display number itself and writes it once it
// accepts clients, so parallel runs never race for one.
std::optional<QString> WindowManagedDisplay::start(int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    server_.start(QStringLiteral("Xvfb"),
                  {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                   QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!waitUntil([this] { return server_.canReadLine() || server_.state() == QProcess::NotRunning; },
                   int(deadline.remainingTime())) ||
        !server_.canReadLine())
        return QStringLiteral("The X server (Xvfb) did not come up: ") + howItWent(server_, timeoutMs);
    name_ = QLatin1Char(':') + QString::fromLatin1(server_.readLine().trimmed());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), name_);
    windowManager_.setProcessEnvironment(environment);
    windowManager_.setStandardOutputFile(QProcess::nullDevice());
    windowManager_.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    if (!waitUntil([this] { return managed() || windowManager_.state() == QProcess::NotRunning; },
                   int(deadline.remainingTime())) ||
        !managed())
        return QStringLiteral("The window manager (openbox) did not take the screen of X server %1: ").arg(name_) +
               howItWent(windowManager_, timeoutMs);
    return std::nullopt;
}

// A window manager that follows the desktop conventions names its check
// window on the root once it has taken the screen over.
bool WindowManagedDisplay::managed() const {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-display"), name_, QStringLiteral("-root"),
                                          QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
    return xprop.waitForFinished(2000) && xprop.readAllStandardOutput().contains("window id");
}
