#pragma once

#include <QObject>
#include <QRectF>
#include <QSizeF>
#include <memory>
#include <optional>

class ContentView;
class NotchOverlayViewModel;
class NotchPanelWindow;
class AppSettings;
class QRect;

// The panel the notch cards are drawn in, centred under the top edge of the
// built-in display (else the primary screen). Idle it is 1000 × 850 and
// click-through; interactive it shrinks to the card, takes clicks and the
// keyboard.
class NotchPanelController : public QObject {
    Q_OBJECT
public:
    static constexpr double idleWidth = 1000;
    static constexpr double idleHeight = 850;
    static constexpr double widestCard = 660;
    static constexpr int restoreDelayMs = 450;

    NotchPanelController(NotchOverlayViewModel* viewModel, AppSettings* settings, QObject* parent = nullptr);
    ~NotchPanelController() override;

    // Re-places the panel on the notch screen: the idle frame, or the card's
    // frame while interactive, so a wake or a display change keeps an open
    // card clickable.
    void updateFrame();
    // updateFrame(), then above every window without taking focus.
    void showPanel();
    void enableInteraction(bool smallMode, double contentHeight);
    void enableMinimizedInteraction(double stripWidth, bool smallMode, double contentHeight);
    void disableInteraction();

    NotchPanelWindow* window() const { return window_.get(); }
    ContentView* contentView() const { return contentView_; }
    bool isInteractive() const { return interactiveSize_.has_value(); }

    // The geometry rules, in logical pixels.
    static QRectF frameOn(const QRect& screen, double width, double height);
    static double interactiveWidth(bool smallMode);
    // The strip is never narrower than 120 on screen, whatever the scale.
    static double minimizedWidth(double stripWidth);
    static double interactiveHeight(double contentHeight);

private:
    void enable(double width, double height);
    bool place(double width, double height);
    void restoreIdleFrame();
    void restoreIdleFrameForAOneWayCard();

    std::unique_ptr<NotchPanelWindow> window_;
    ContentView* contentView_;
    qint64 interactionGeneration_ = 0;
    std::optional<QSizeF> interactiveSize_;
};
