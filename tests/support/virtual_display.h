#pragma once

#include <QProcess>
#include <QString>

#include <optional>

// A virtual X server (Xvfb) of a test's own, apart from the shared one of
// `make test`: for a window manager of its own, or for a server that goes
// away under the app.
class VirtualDisplay {
public:
    VirtualDisplay() = default;
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // Starts the server and waits until it accepts clients; on a loaded
    // machine that takes as long as starting the app may. Otherwise says why
    // it did not come up.
    std::optional<QString> start(int timeoutMs = 30000);
    // The DISPLAY value that reaches it, ":N".
    QString name() const { return name_; }
    // Ends the server at once, as a crash would, cutting off its clients.
    void kill();

private:
    QProcess server_;
    QString name_;
};

// Why a child that a test waited for did not come up: whether it started at
// all, is still starting or ended, and what it said.
QString howItWent(QProcess& process, int timeoutMs);
