#pragma once

class CharacterStore;
class SettingsPages;

// Puts the Logs, History and Usage views into their pages of the settings
// window, each built when its tab is selected.
namespace ViewerTabs {

void install(const SettingsPages& pages, CharacterStore* characterStore);

}  // namespace ViewerTabs
