#pragma once

#include <QString>

#include <array>

// The settings window's tabs, in the order of its tab bar.
enum class SettingsTab { general, overlay, agent, characters, providers, logs, history, usage, api };

namespace SettingsTabs {

inline constexpr std::array<SettingsTab, 9> all = {SettingsTab::general,    SettingsTab::overlay,   SettingsTab::agent,
                                                   SettingsTab::characters, SettingsTab::providers, SettingsTab::logs,
                                                   SettingsTab::history,    SettingsTab::usage,     SettingsTab::api};

// The tab's name in the tab bar.
QString title(SettingsTab tab);

}  // namespace SettingsTabs
