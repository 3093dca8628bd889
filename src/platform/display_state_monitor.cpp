/*
 * Records at setup whether a built-in panel was present. Each lid query then re-reads the current
 * screens and panel facts and applies lidClosed to them.
 */
#include "platform/display_state_monitor.h"

#include "platform/display_configuration_notifier.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcDisplay, "com.zuv-notch-ui.DisplayState")

bool initialized = false;
// Fixed by the first setup call. Before setup it is false, so the lid always reads as open.
bool builtInAtSetup = false;
}  // namespace

bool DisplayStateMonitor::lidClosed(bool hadBuiltInDisplay, const QList<NotchScreens::Screen>& screens,
                                    const NotchScreens::PanelFacts& facts) {
    if (!hadBuiltInDisplay)
        return false;
    return NotchScreens::builtInIndex(screens, facts) < 0;
}

void DisplayStateMonitor::setup() {
    if (initialized) {
        qCCritical(lcDisplay) << "setup() called more than once — ignoring.";
        return;
    }
    initialized = true;
    builtInAtSetup = NotchScreens::builtInScreen() != nullptr;
    qCInfo(lcDisplay, "Initialized — hasBuiltInDisplay: %d, isLidClosed: %d", builtInAtSetup, isLidClosed());
    // Creating the notifier here makes its connections exist from launch onward.
    DisplayConfigurationNotifier::shared();
}

bool DisplayStateMonitor::isLidClosed() {
    const QList<NotchScreens::Screen> screens = NotchScreens::currentScreens();
    return lidClosed(builtInAtSetup, screens, NotchScreens::currentFacts(screens));
}

bool DisplayStateMonitor::hasBuiltInDisplay() {
    return builtInAtSetup;
}
