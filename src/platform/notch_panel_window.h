#pragma once

#include <QRegion>
#include <QWidget>

// The borderless window the notch cards are drawn in: override-redirect so no
// window manager decorates, moves or stacks it, translucent, always on top.
// Only the region the cards cover is part of the window's shape, so nothing
// is painted black where no compositor blends the transparent rest; with no
// card to draw the window is unmapped altogether.
class NotchPanelWindow : public QWidget {
    Q_OBJECT
public:
    NotchPanelWindow();
    ~NotchPanelWindow() override;

    // The one child, kept covering the whole window.
    void setContent(QWidget* content);

    // Click-through: the pointer's events go to the windows underneath.
    void setClickThrough(bool on);
    bool isClickThrough() const;

    // The window manager gives an override-redirect window no focus, so the
    // panel takes the keyboard itself while a card takes input, and hands it
    // back to the window that had it when the card no longer does.
    void setTakesKeyboardFocus(bool on);
    bool takesKeyboardFocus() const { return takesFocus_; }

    void setVisibleRegion(const QRegion& region);
    QRegion visibleRegion() const { return region_; }

    // Show above everything without taking focus.
    void bringToFront();

    // Whether a compositing manager blends translucent windows on this screen.
    static bool compositorActive();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyVisibility();
    void takeFocus();
    void returnFocus();

    QWidget* content_ = nullptr;
    QRegion region_;
    bool ordered_ = false;
    bool takesFocus_ = false;
    quint32 previousFocus_ = 0;
};
