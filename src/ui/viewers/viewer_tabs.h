#pragma once

class CharacterStore;
class SettingsView;

// Puts the Logs, History and Usage views into their pages of the settings
// window, each built when its tab is selected.
namespace ViewerTabs {

void install(SettingsView& settingsView, CharacterStore* characterStore);

}  // namespace ViewerTabs
