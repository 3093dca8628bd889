#include "support/virtual_display.h"

#include "support/stop_process.h"
#include "support/wait_until.h"

VirtualDisplay::~VirtualDisplay() {
    stopProcess(server_);
}

// The server picks a free display number itself and writes it once it
// accepts clients, so parallel runs never race for one.
bool VirtualDisplay::start(int timeoutMs) {
    server_.setStandardErrorFile(QProcess::nullDevice());
    server_.start(QStringLiteral("Xvfb"),
                  {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                   QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!waitUntil([this] { return server_.canReadLine(); }, timeoutMs))
        return false;
    name_ = QLatin1Char(':') + QString::fromLatin1(server_.readLine().trimmed());
    return true;
}

void VirtualDisplay::kill() {
    server_.kill();
    server_.waitForFinished(5000);
}
