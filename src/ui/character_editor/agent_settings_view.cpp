/*
 * Constructs the Characters tab, keeping both stores and the callback that restarts the agents
 * after a change.
 */
#include "ui/character_editor/agent_settings_view.h"

AgentSettingsView::AgentSettingsView(CharacterStore* store, ProviderStore* providerStore,
                                     std::function<void()> onAgentsChanged, QWidget* parent)
    : ScrollingTab(parent), store_(store), providerStore_(providerStore), onAgentsChanged_(std::move(onAgentsChanged)) {
}
