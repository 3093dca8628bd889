#pragma once

#include "support/virtual_display.h"

#include <QProcess>
#include <QString>

#include <optional>

// A virtual X server of its own with a window manager (Openbox) on it, for
// what only a window manager does to the app's windows: minimizing them,
// mapping them back, handing out the focus. The shared virtual X server of
// `make test` has none, and the tests of the panel's focus rely on that.
class WindowManagedDisplay {
public:
    WindowManagedDisplay() = default;
    ~WindowManagedDisplay();
    WindowManagedDisplay(const WindowManagedDisplay&) = delete;
    WindowManagedDisplay& operator=(const WindowManagedDisplay&) = delete;

    // Starts the server, then the window manager, and waits until it
    // manages the screen; on a loaded machine that takes as long as starting
    // the app may. Otherwise says which of the two did not come up.
    std::optional<QString> start(int timeoutMs = 30000);
    // The DISPLAY value that reaches it, ":N".
    QString name() const { return server_.name(); }

private:
    bool managed() const;

    VirtualDisplay server_;
    QProcess windowManager_;
};
