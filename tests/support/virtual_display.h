#pragma once

#include <QProcess>
#include <QString>

// A virtual X server (Xvfb) of a test's own, apart from the shared one of
// `make test`: for a window manager of its own, or for a server that goes
// away under the app.
class VirtualDisplay {
public:
    VirtualDisplay() = default;
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // Starts the server and waits until it accepts clients.
    bool start(int timeoutMs = 10000);
    // The DISPLAY value that reaches it, ":N".
    QString name() const { return name_; }
    // Ends the server at once, as a crash would, cutting off its clients.
    void kill();

private:
    QProcess server_;
    QString name_;
};
