#include "app/app_delegate.h"
#include "platform/single_instance.h"
#include "platform/termination_signal_notifier.h"

#include <QApplication>

namespace {

// Placing the panel at the top of a screen, keeping it above other windows
// and click-through need X11; on Wayland the app runs through XWayland.
void preferX11() {
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return;
    if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland")
        qputenv("QT_QPA_PLATFORM", "xcb");
}

// "--compose", "--settings", … from the desktop entry's actions; a plain
// second launch asks for the settings, as a click on a dock icon would.
QString requestFromArguments(const QStringList& arguments) {
    for (const QString& argument : arguments.mid(1))
        if (argument.startsWith(QLatin1String("--")))
            return argument.mid(2);
    return QStringLiteral("settings");
}

}  // namespace

int main(int argc, char** argv) {
    preferX11();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zuv-notch-ui"));
    QApplication::setApplicationDisplayName(QStringLiteral("Zuv Zeviv"));
    QApplication::setApplicationVersion(QStringLiteral(ZUV_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("zuv-notch-ui"));
    QApplication::setQuitOnLastWindowClosed(false);

    const QString request = requestFromArguments(QApplication::arguments());
    // Kept until the process ends, with its lock: a launch made while this
    // copy quits waits until the copy is gone, its API port and hot key with
    // it, and then runs.
    static auto* instance = new SingleInstance();
    switch (instance->listen(request)) {
        case SingleInstance::Role::AnotherRuns:
            return 0;
        case SingleInstance::Role::Unanswered:
            return 1;
        case SingleInstance::Role::Running:
        case SingleInstance::Role::Unreachable:
            break;
    }
    QObject::connect(&app, &QCoreApplication::aboutToQuit, instance, &SingleInstance::close);

    // Logout, `systemctl --user stop` and Ctrl+C end the app as the tray's
    // Quit does, so the quit handlers save what is still pending.
    TerminationSignalNotifier termination;
    QObject::connect(&termination, &TerminationSignalNotifier::terminationRequested, &app, &QCoreApplication::quit);

    AppDelegate delegate;
    QObject::connect(instance, &SingleInstance::requestReceived, &delegate, &AppDelegate::handleInstanceRequest);
    delegate.applicationDidFinishLaunching();
    return QApplication::exec();
}
