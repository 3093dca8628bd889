#pragma once

class AppSettings;

// The taskbar entry and the tray icon are never both hidden: hiding one while
// the other is hidden first shows the other. Showing one never touches the
// other. The settings window and the tray menu both switch them through here.
namespace AppPresence {

void setShowDockIcon(AppSettings& settings, bool shown);
void setShowStatusBarIcon(AppSettings& settings, bool shown);

}  // namespace AppPresence
