#pragma once

// The notch panel as the agent tools drive it (the NotchPanelController's
// showPanel, enableInteraction, disableInteraction). The panel is a layer
// above the agent, so the app hands the tools an adapter over its controller.
class AgentPanel {
public:
    virtual ~AgentPanel() = default;

    // Re-places the panel and brings it above every window.
    virtual void showPanel() = 0;
    // The panel takes clicks at the card's size while a card waits for the user.
    virtual void enableInteraction(bool smallMode, double contentHeight) = 0;
    virtual void disableInteraction() = 0;
};
