/*
 * Maps each SettingsTab value to the name shown in the settings window's tab bar.
 */
#include "ui/kit/settings_tab.h"

namespace SettingsTabs {

QString title(SettingsTab tab) {
    // The switch returns for all nine enumerators. The empty string after it is reached only by a
    // value outside the enum, such as one cast from an integer.
    switch (tab) {
        case SettingsTab::general:
            return QStringLiteral("General");
        case SettingsTab::overlay:
            return QStringLiteral("Overlay");
        case SettingsTab::agent:
            return QStringLiteral("Agent");
        case SettingsTab::characters:
            return QStringLiteral("Characters");
        case SettingsTab::providers:
            return QStringLiteral("Providers");
        case SettingsTab::logs:
            return QStringLiteral("Logs");
        case SettingsTab::history:
            return QStringLiteral("History");
        case SettingsTab::usage:
            return QStringLiteral("Usage");
        case SettingsTab::api:
            return QStringLiteral("API");
    }
    return {};
}

}  // namespace SettingsTabs
