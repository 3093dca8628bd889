#pragma once

#include <functional>

class CharacterStore;
class ProviderStore;
class SettingsPages;

// Puts the Characters tab into its page of the settings window, built anew
// each time the tab is selected or the window is opened again.
namespace CharacterEditorTab {

void install(const SettingsPages& pages, CharacterStore* characterStore, ProviderStore* providerStore,
             std::function<void()> onAgentsChanged);

}  // namespace CharacterEditorTab
