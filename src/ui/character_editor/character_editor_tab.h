#pragma once

#include "ui/character_editor/character_test_triggers.h"

class SettingsView;

// Puts the Characters tab into its page of the settings window, built anew
// each time the tab is selected or the window is opened again; its test
// buttons reach the agents through `testTriggers`.
namespace CharacterEditorTab {

void install(SettingsView& settingsView, CharacterTestTriggers testTriggers = {});

}  // namespace CharacterEditorTab
