#pragma once

#include "platform/notch_screens.h"

// Whether the laptop's lid is closed, for everything that makes cards: true
// when a built-in panel was among the screens at launch and none of the
// screens listed now is one. A machine without a built-in panel never counts
// as closed. Screen changes reach observers through
// DisplayConfigurationNotifier::shared().
class DisplayStateMonitor {
public:
    DisplayStateMonitor() = delete;

    // Once, at launch, before the notch panel is made; later calls are
    // logged and ignored.
    static void setup();
    static bool isLidClosed();
    static bool hasBuiltInDisplay();

    // The rule itself, over screens and what the system says of the panel.
    static bool lidClosed(bool hadBuiltInDisplay, const QList<NotchScreens::Screen>& screens,
                          const NotchScreens::PanelFacts& facts);
};
