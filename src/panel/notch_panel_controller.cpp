/*
 * Owns the panel window and places it centred at the top of the notch screen in one of two frames:
 * the idle one, or the interactive size kept in interactiveSize_. Enabling bumps a generation
 * counter, places the window, then makes it take clicks and keyboard. Disabling makes it
 * click-through at once but returns to the idle frame only after restoreDelayMs, unless another
 * enable came meanwhile. A notification card gets the idle frame at once. The content view's
 * visible region follows the window.
 */
#include "panel/notch_panel_controller.h"

#include "cards/content_view.h"
#include "platform/notch_panel_window.h"
#include "platform/notch_screens.h"
#include "state/app_settings.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <cmath>

namespace {
Q_LOGGING_CATEGORY(lcPanel, "com.zuv-notch-ui.Panel")
}

NotchPanelController::NotchPanelController(NotchOverlayViewModel* viewModel, AppSettings* settings, QObject* parent)
    : QObject(parent), window_(std::make_unique<NotchPanelWindow>()) {
    contentView_ = new ContentView(viewModel, settings);
    window_->setContent(contentView_);
    // Shadows are drawn only when a compositor can show them.
    contentView_->setShadowsVisible(NotchPanelWindow::compositorActive());
    connect(contentView_, &ContentView::visibleRegionChanged, window_.get(), &NotchPanelWindow::setVisibleRegion);
    connect(contentView_, &ContentView::currentCardChanged, this,
            &NotchPanelController::restoreIdleFrameForAOneWayCard);
    // The connection above carries only later changes, so the current region is pushed once here.
    window_->setVisibleRegion(contentView_->visibleRegion());
    updateFrame();
}

NotchPanelController::~NotchPanelController() = default;

// Example: a screen at x 1440, width 1512 has midX 2196. A 1000-wide frame then starts at x 1696,
// on the screen's top edge.
QRectF NotchPanelController::frameOn(const QRect& screen, double width, double height) {
    const double midX = screen.x() + screen.width() / 2.0;
    return QRectF(midX - width / 2, screen.y(), width, height);
}

double NotchPanelController::interactiveWidth(bool smallMode) {
    // Example: 660 + 80 = 740 at full size; in small mode the card part is scaled by the setting
    // and the 80 margin is not.
    return widestCard * (smallMode ? AppSettings::smallModeScale : 1.0) + 80;
}

double NotchPanelController::minimizedWidth(double stripWidth) {
    // Example: a 90-wide strip gives 160 (the 120 floor plus 40), a 200-wide strip gives 240.
    return std::max(120.0, stripWidth) + 40;
}

double NotchPanelController::interactiveHeight(double contentHeight) {
    // Example: content 300 high gives 320. Content 8 high is still being laid out, so the idle
    // height 850 is used.
    return contentHeight > 10 ? contentHeight + 20 : idleHeight;
}

bool NotchPanelController::place(double width, double height) {
    QScreen* screen = NotchScreens::notchScreen();
    // Without a notch screen the window keeps its old geometry and false is returned.
    if (!screen)
        return false;
    const QRectF frame = frameOn(screen->geometry(), width, height);
    // Rounded to whole pixels, since window geometry is integral.
    window_->setGeometry(int(std::lround(frame.x())), int(std::lround(frame.y())), int(std::lround(frame.width())),
                         int(std::lround(frame.height())));
    return true;
}

void NotchPanelController::updateFrame() {
    if (interactiveSize_)
        place(interactiveSize_->width(), interactiveSize_->height());
    else
        place(idleWidth, idleHeight);
}

void NotchPanelController::showPanel() {
    updateFrame();
    window_->bringToFront();
}

void NotchPanelController::enableInteraction(bool smallMode, double contentHeight) {
    qCInfo(lcPanel, "Panel interaction ENABLED (contentHeight=%f)", contentHeight);
    enable(interactiveWidth(smallMode), interactiveHeight(contentHeight));
}

void NotchPanelController::enableMinimizedInteraction(double stripWidth, bool smallMode, double contentHeight) {
    qCInfo(lcPanel, "Panel interaction ENABLED (minimized strip, contentHeight=%f)", contentHeight);
    // The strip keeps its on-screen width in small mode (it is laid out
    // wider and scaled back), so the panel does not shrink with the scale.
    Q_UNUSED(smallMode);
    enable(minimizedWidth(stripWidth), interactiveHeight(contentHeight));
}

void NotchPanelController::enable(double width, double height) {
    // Bumped before placing, so even an enable that finds no screen cancels a pending idle
    // restore.
    ++interactionGeneration_;
    if (!place(width, height))
        return;
    interactiveSize_ = QSizeF(width, height);
    window_->setClickThrough(false);
    window_->bringToFront();
    window_->setTakesKeyboardFocus(true);
}

void NotchPanelController::disableInteraction() {
    qCInfo(lcPanel, "Panel interaction DISABLED");
    window_->setClickThrough(true);
    window_->setTakesKeyboardFocus(false);
    // A notification card already showing gets the idle frame now instead of waiting out the
    // delay.
    restoreIdleFrameForAOneWayCard();
    const qint64 generation = interactionGeneration_;
    // The generation captured here goes stale if enable runs before the timer fires, and the frame
    // is then kept. With this as context, the timer does nothing after the controller is
    // destroyed.
    QTimer::singleShot(restoreDelayMs, this, [this, generation] {
        if (generation == interactionGeneration_)
            restoreIdleFrame();
    });
}

void NotchPanelController::restoreIdleFrame() {
    interactiveSize_.reset();
    updateFrame();
}

// The interactive frame lingers after a disable so that an interactive card
// following at once keeps it; a one-way card instead would be drawn inside it
// and cut off, so it gets the idle frame's room at once.
void NotchPanelController::restoreIdleFrameForAOneWayCard() {
    // Being in the delay window means an interactive frame is still held while the window is
    // already click-through. The method also runs on every card change.
    const bool disabling = interactiveSize_ && window_->isClickThrough();
    if (disabling && contentView_->currentKind() == ContentView::CardKind::Notification)
        restoreIdleFrame();
}

#include "moc_notch_panel_controller.cpp"
