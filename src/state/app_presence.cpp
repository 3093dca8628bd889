#include "state/app_presence.h"

#include "state/overlay_settings.h"

namespace AppPresence {

void setShowDockIcon(OverlaySettings& settings, bool shown) {
    if (!shown && !settings.showStatusBarIcon())
        settings.setShowStatusBarIcon(true);
    settings.setShowDockIcon(shown);
}

void setShowStatusBarIcon(OverlaySettings& settings, bool shown) {
    if (!shown && !settings.showDockIcon())
        settings.setShowDockIcon(true);
    settings.setShowStatusBarIcon(shown);
}

}  // namespace AppPresence
