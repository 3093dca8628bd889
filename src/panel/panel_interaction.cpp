/*
 * Bridges the overlay view model and the panel controller: it decides when the panel takes clicks
 * and at what size. Until setPanelController runs, every call finds no controller and does
 * nothing. From then on it watches the compose, chat, minimized-strip and card-height signals and
 * enables or disables the panel as they change. The controller is held through a QPointer, so one
 * that was destroyed reads as absent.
 */
#include "panel/panel_interaction.h"

#include "overlay/notch_overlay_view_model.h"
#include "panel/notch_panel_controller.h"
#include "platform/display_state_monitor.h"
#include "state/app_settings.h"
#include "state/log_store.h"
#include "triggers/conversation_engine.h"

namespace {

// Heights up to this are a card still being laid out.
constexpr double kMinimumCardHeight = 10;

}  // namespace

PanelInteraction::PanelInteraction(NotchOverlayViewModel* viewModel, AppSettings* settings, QObject* parent)
    : QObject(parent), viewModel_(viewModel), settings_(settings) {
}

void PanelInteraction::setPanelController(NotchPanelController* controller) {
    panelController_ = controller;
    // Observing starts here, so the last-seen values are read from the model at this moment.
    observeViewModel();
}

void PanelInteraction::bringPanelForward() {
    if (panelController_)
        panelController_->showPanel();
}

void PanelInteraction::enable() {
    if (panelController_)
        panelController_->enableInteraction(settings_->smallMode(), viewModel_->interactiveCardHeight());
}

void PanelInteraction::enableInteraction(bool smallMode, double contentHeight) {
    if (panelController_)
        panelController_->enableInteraction(smallMode, contentHeight);
}

void PanelInteraction::disable() {
    if (panelController_)
        panelController_->disableInteraction();
}

bool PanelInteraction::isSomethingActive() const {
    // A conversation between characters keeps the panel interactive even with no card waiting for
    // the user.
    return viewModel_->compose()->isComposeActive() || viewModel_->chat()->isChatActive() ||
           viewModel_->game()->isGameActive() || ConversationEngine::isAnyConversationRunning();
}

bool PanelInteraction::reapply() {
    if (!panelController_)
        return false;
    // A minimized strip wins over everything else and keeps the panel clickable at the strip's
    // size, even with nothing active.
    if (viewModel_->minimizedStrip()->isMinimized()) {
        panelController_->enableMinimizedInteraction(settings_->notchVisualWidth(), settings_->smallMode(),
                                                     viewModel_->interactiveCardHeight());
        return true;
    }
    if (!isSomethingActive())
        return false;
    enable();
    return true;
}

void PanelInteraction::didWake() {
    bringPanelForward();
    // When nothing needs clicks, the interactive frame left from before sleep is released.
    if (!reapply())
        disable();
}

void PanelInteraction::displayConfigurationChanged() {
    // With the lid closed nothing is moved and nothing is logged.
    if (DisplayStateMonitor::isLidClosed())
        return;
    bringPanelForward();
    reapply();
    LogStore::shared()->append(LogEntry::Level::info, QStringLiteral("Display"),
                               QStringLiteral("Lid opened — panel repositioned to built-in display"));
}

void PanelInteraction::observeViewModel() {
    lastMinimized_ = viewModel_->minimizedStrip()->isMinimized();
    lastCardHeight_ = viewModel_->interactiveCardHeight();
    // Only the falling edge is handled here; whoever opens a card enables the panel itself. Games
    // are not watched, since GamePresenter disables the panel on its own.
    auto composeOrChatChanged = [this] {
        if (!isSomethingActive())
            disable();
    };
    connect(viewModel_->compose(), &ComposeCardModel::isComposeActiveChanged, this, composeOrChatChanged);
    connect(viewModel_->chat(), &ChatCardModel::isChatActiveChanged, this, composeOrChatChanged);
    connect(viewModel_->minimizedStrip(), &MinimizedStripModel::isMinimizedChanged, this,
            &PanelInteraction::minimizedChanged);
    connect(viewModel_, &NotchOverlayViewModel::interactiveCardHeightChanged, this,
            &PanelInteraction::cardHeightChanged);
}

void PanelInteraction::minimizedChanged() {
    const bool minimized = viewModel_->minimizedStrip()->isMinimized();
    // The value is recorded even when unchanged or without a controller, so the next real change
    // is judged against it.
    if (minimized == lastMinimized_ || !panelController_) {
        lastMinimized_ = minimized;
        return;
    }
    lastMinimized_ = minimized;
    // Leaving the strip with nothing active leaves the panel as it is.
    if (minimized)
        panelController_->enableMinimizedInteraction(settings_->notchVisualWidth(), settings_->smallMode(),
                                                     viewModel_->interactiveCardHeight());
    else if (isSomethingActive())
        enable();
}

void PanelInteraction::cardHeightChanged() {
    const double height = viewModel_->interactiveCardHeight();
    if (height == lastCardHeight_)
        return;
    lastCardHeight_ = height;
    // Small heights are recorded but not acted on. Example: 8 is stored and ignored, then 300
    // differs from it and resizes the panel.
    if (height <= kMinimumCardHeight || !panelController_)
        return;
    if (viewModel_->minimizedStrip()->isMinimized())
        panelController_->enableMinimizedInteraction(settings_->notchVisualWidth(), settings_->smallMode(), height);
    else if (isSomethingActive())
        panelController_->enableInteraction(settings_->smallMode(), height);
}

#include "moc_panel_interaction.cpp"
