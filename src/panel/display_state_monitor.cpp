/*
 * Infers whether the built-in display is showing from screen names alone. Setup records whether
 * any current screen is built-in. Later queries compare that record with the screens present now.
 * The state lives in file-scope flags, so setup must run first; a second setup is logged and
 * ignored, leaving the first record in place.
 */
#include "panel/display_state_monitor.h"

#include "platform/display_configuration_notifier.h"
#include "platform/notch_screens.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>

namespace {
Q_LOGGING_CATEGORY(lcDisplay, "com.zuv-notch-ui.DisplayState")

bool initialized = false;
bool builtInAtSetup = false;
}  // namespace

QStringList DisplayStateMonitor::currentScreenNames() {
    QStringList names;
    for (const QScreen* screen : QGuiApplication::screens())
        names.append(screen->name());
    return names;
}

bool DisplayStateMonitor::anyBuiltIn(const QStringList& screenNames) {
    return std::any_of(screenNames.begin(), screenNames.end(), NotchScreens::isBuiltInOutputName);
}

// Example: with a built-in screen at setup and only external screens now, the lid reads closed.
// Without a built-in screen at setup it is always reported open, since there is nothing to
// compare.
bool DisplayStateMonitor::lidClosed(bool hadBuiltInDisplay, const QStringList& screenNames) {
    if (!hadBuiltInDisplay)
        return false;
    return !anyBuiltIn(screenNames);
}

void DisplayStateMonitor::setup() {
    if (initialized) {
        qCCritical(lcDisplay) << "setup() called more than once — ignoring.";
        return;
    }
    initialized = true;
    builtInAtSetup = anyBuiltIn(currentScreenNames());
    qCInfo(lcDisplay, "Initialized — hasBuiltInDisplay: %d, isLidClosed: %d", builtInAtSetup, isLidClosed());
    DisplayConfigurationNotifier::shared();
}

bool DisplayStateMonitor::isLidClosed() {
    return lidClosed(builtInAtSetup, currentScreenNames());
}

bool DisplayStateMonitor::hasBuiltInDisplay() {
    return builtInAtSetup;
}
