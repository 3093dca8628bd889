/*
 * Attaches a ViewerPage to the logs, history and usage tabs, each given a lambda that creates its
 * view. Only the history view needs the character store, which its lambda captures by pointer.
 */
#include "ui/viewers/viewer_tabs.h"

#include "ui/kit/settings_pages.h"
#include "ui/kit/viewer_page.h"
#include "ui/viewers/history_view.h"
#include "ui/viewers/live_logs_view.h"
#include "ui/viewers/usage_view.h"

namespace ViewerTabs {

void install(const SettingsPages& pages, CharacterStore* characterStore) {
    new ViewerPage(pages.tabContent(SettingsTab::logs), [] { return new LiveLogsView; });
    new ViewerPage(pages.tabContent(SettingsTab::history),
                   [characterStore] { return new HistoryView(characterStore); });
    new ViewerPage(pages.tabContent(SettingsTab::usage), [] { return new UsageView; });
}

}  // namespace ViewerTabs
