#pragma once

class SettingsView;

// Puts the Characters tab into its page of the settings window, built anew
// each time the tab is selected or the window is opened again.
namespace CharacterEditorTab {

void install(SettingsView& settingsView);

}  // namespace CharacterEditorTab
