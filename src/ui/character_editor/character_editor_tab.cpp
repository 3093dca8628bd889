#include "ui/character_editor/character_editor_tab.h"

#include "ui/character_editor/characters_settings_view.h"
#include "ui/kit/settings_pages.h"
#include "ui/kit/viewer_page.h"

namespace CharacterEditorTab {

void install(const SettingsPages& pages, CharacterStore* characterStore, ProviderStore* providerStore,
             std::function<void()> onAgentsChanged, CharacterTestTriggers testTriggers) {
    // Closing the window ends the tab's showing too: the next one starts
    // unselected, and an editor reads its files afresh instead of writing
    // back copies taken before the window was closed.
    new ViewerPage(
        pages.tabContent(SettingsTab::characters),
        [characterStore, providerStore, onAgentsChanged = std::move(onAgentsChanged),
         testTriggers = std::move(testTriggers)] {
            return new CharactersSettingsView(characterStore, providerStore, onAgentsChanged, testTriggers);
        },
        ViewerPage::OnWindowClose::dropView);
}

}  // namespace CharacterEditorTab
