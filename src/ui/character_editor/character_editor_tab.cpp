#include "ui/character_editor/character_editor_tab.h"

#include "ui/character_editor/agent_settings_view.h"
#include "ui/settings/settings_view.h"
#include "ui/settings/viewer_page.h"

namespace CharacterEditorTab {

void install(SettingsView& settingsView, CharacterTestTriggers testTriggers) {
    QWidget* page = settingsView.findChild<QWidget*>(QStringLiteral("page-Characters"));
    // Closing the window ends the tab's showing too: the next one starts
    // unselected, and an editor reads its files afresh instead of writing
    // back copies taken before the window was closed.
    new ViewerPage(
        page,
        [&settingsView, testTriggers = std::move(testTriggers)] {
            return new AgentSettingsView(settingsView.characterStore(), settingsView.providerStore(),
                                         settingsView.onAgentsChanged(), testTriggers);
        },
        ViewerPage::OnWindowClose::dropView);
}

}  // namespace CharacterEditorTab
