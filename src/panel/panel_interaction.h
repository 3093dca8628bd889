#pragma once

#include "agent/agent_panel.h"

#include <QObject>
#include <QPointer>

class NotchOverlayViewModel;
class NotchPanelController;
class AppSettings;

// Whether the panel takes clicks: while a card waits for the user (compose,
// chat, game), characters are talking with each other, or the strip is
// minimized it does, at the card's size;
// otherwise clicks fall through to the windows below. Until the panel exists
// every call does nothing.
class PanelInteraction : public QObject, public AgentPanel {
    Q_OBJECT
public:
    PanelInteraction(NotchOverlayViewModel* viewModel, AppSettings* settings, QObject* parent = nullptr);

    // Also starts following the view model, so the mode keeps in step with
    // the cards from then on.
    void setPanelController(NotchPanelController* controller);

    void bringPanelForward();
    void enable();
    void disable();
    bool isSomethingActive() const;

    // The agent's cards drive the panel through these.
    void showPanel() override { bringPanelForward(); }
    void enableInteraction(bool smallMode, double contentHeight) override;
    void disableInteraction() override { disable(); }
    // After the panel was placed anew: the open card stays clickable at its
    // size. False when nothing needs clicks.
    bool reapply();

    // Back from sleep: the panel comes forward and takes clicks only if a
    // card still needs them.
    void didWake();
    // The screens changed: with the lid open the panel moves to the built-in
    // display with its card as clickable as before.
    void displayConfigurationChanged();

private:
    void observeViewModel();
    void minimizedChanged();
    void cardHeightChanged();

    NotchOverlayViewModel* viewModel_;
    AppSettings* settings_;
    QPointer<NotchPanelController> panelController_;
    // Last values seen by the observers (repeats are dropped).
    bool lastMinimized_ = false;
    double lastCardHeight_ = 0;
};
