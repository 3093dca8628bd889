#pragma once

#include "ui/settings/scrolling_tab.h"

#include <functional>

class CharacterStore;
class ProviderStore;

// The Characters tab: the list of characters with their enable switches,
// creation and deletion, and the editor of the selected character below.
// Built each time the tab is shown, so the selection starts empty.
class AgentSettingsView : public ScrollingTab {
    Q_OBJECT
public:
    AgentSettingsView(CharacterStore* store, ProviderStore* providerStore, std::function<void()> onAgentsChanged,
                      QWidget* parent = nullptr);

private:
    CharacterStore* store_;
    ProviderStore* providerStore_;
    std::function<void()> onAgentsChanged_;
};
