#include "ui/viewers/viewer_tabs.h"

#include "ui/kit/viewer_page.h"
#include "ui/settings/settings_view.h"
#include "ui/viewers/history_view.h"
#include "ui/viewers/live_logs_view.h"
#include "ui/viewers/usage_view.h"

namespace ViewerTabs {

namespace {

QWidget* page(SettingsView& settingsView, const QString& title) {
    return settingsView.findChild<QWidget*>(QStringLiteral("page-") + title);
}

}  // namespace

void install(SettingsView& settingsView, CharacterStore* characterStore) {
    new ViewerPage(page(settingsView, QStringLiteral("Logs")), [] { return new LiveLogsView; });
    new ViewerPage(page(settingsView, QStringLiteral("History")),
                   [characterStore] { return new HistoryView(characterStore); });
    new ViewerPage(page(settingsView, QStringLiteral("Usage")), [] { return new UsageView; });
}

}  // namespace ViewerTabs
