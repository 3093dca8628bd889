/*
 * Switches the taskbar and tray icons, first showing the other one whenever hiding would leave
 * both hidden.
 */
#include "state/app_presence.h"

#include "state/app_settings.h"

namespace AppPresence {

void setShowDockIcon(AppSettings& settings, bool shown) {
    // Because the other flag is set first, no call here ever stores both as false.
    if (!shown && !settings.showStatusBarIcon())
        settings.setShowStatusBarIcon(true);
    settings.setShowDockIcon(shown);
}

void setShowStatusBarIcon(AppSettings& settings, bool shown) {
    if (!shown && !settings.showDockIcon())
        settings.setShowDockIcon(true);
    settings.setShowStatusBarIcon(shown);
}

}  // namespace AppPresence
