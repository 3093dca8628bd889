#include "support/virtual_display.h"

#include "support/stop_process.h"
#include "support/wait_until.h"

VirtualDisplay::~VirtualDisplay() {
    stopProcess(server_);
}

// The server picks a free display number itself and writes it once it
// accepts clients, so parallel runs never race for one. By default it resets
// whenever its last client leaves, and a client that connects meanwhile (a
// window manager starting while a probe comes and goes) is cut off.
std::optional<QString> VirtualDisplay::start(int timeoutMs) {
    server_.start(
        QStringLiteral("Xvfb"),
        {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"), QStringLiteral("-screen"),
         QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!waitUntil([this] { return server_.canReadLine() || server_.state() == QProcess::NotRunning; }, timeoutMs) ||
        !server_.canReadLine())
        return QStringLiteral("The X server (Xvfb) did not come up: ") + howItWent(server_, timeoutMs);
    name_ = QLatin1Char(':') + QString::fromLatin1(server_.readLine().trimmed());
    return std::nullopt;
}

void VirtualDisplay::kill() {
    server_.kill();
    server_.waitForFinished(5000);
}

QString howItWent(QProcess& process, int timeoutMs) {
    if (process.error() == QProcess::FailedToStart)
        return QStringLiteral("it could not be started: ") + process.errorString();
    const QString said = QString::fromLocal8Bit(process.readAllStandardError());
    if (process.state() != QProcess::NotRunning)
        return (QStringLiteral("still starting after %1 s. ").arg(timeoutMs / 1000) + said).trimmed();
    return (QStringLiteral("it exited with %1. ").arg(process.exitCode()) + said).trimmed();
}
