/*
 * Draws the notch cards in an override-redirect, always-on-top X11 window. It is mapped only once
 * bringToFront has ordered it and its region is non-empty, and it is masked to that region.
 * setVisibleRegion and bringToFront both go through applyVisibility, which maps, masks, raises or
 * hides the window. When the panel takes keyboard focus, showing it grabs focus and hiding it
 * hands focus back to the X window that had it.
 */
#include "platform/notch_panel_window.h"

#include "platform/x11_connection.h"

#include <qguiapplication_platform.h>
#include <xcb/xcb.h>
#include <QGuiApplication>
#include <QWindow>

namespace {

constexpr Qt::WindowFlags panelFlags = Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                       Qt::X11BypassWindowManagerHint | Qt::NoDropShadowWindowHint | Qt::Tool;

// Returns 0 when the reply fails; returnFocus later skips 0 because it is not above PointerRoot.
quint32 currentX11Focus(xcb_connection_t* connection) {
    auto cookie = xcb_get_input_focus(connection);
    xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(connection, cookie, nullptr);
    if (!reply)
        return 0;
    const quint32 window = reply->focus;
    free(reply);
    return window;
}

}  // namespace

bool NotchPanelWindow::compositorActive() {
    auto* connection = x11Connection();
    if (!connection)
        return false;
    // A compositing manager owns the selection _NET_WM_CM_Sn for screen n, and screen 0 is asked.
    // With only_if_exists set, an atom never interned comes back as XCB_ATOM_NONE, so nobody can
    // own it.
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(0);
    auto atomCookie = xcb_intern_atom(connection, 1, quint16(name.size()), name.constData());
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(connection, atomCookie, nullptr);
    if (!atom)
        return false;
    const xcb_atom_t selection = atom->atom;
    free(atom);
    if (selection == XCB_ATOM_NONE)
        return false;
    auto ownerCookie = xcb_get_selection_owner(connection, selection);
    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(connection, ownerCookie, nullptr);
    if (!owner)
        return false;
    const bool active = owner->owner != XCB_WINDOW_NONE;
    free(owner);
    return active;
}

NotchPanelWindow::NotchPanelWindow() : QWidget(nullptr, panelFlags) {
    // Without a compositor an ARGB window ignores its bounding shape and
    // paints the whole panel black; an opaque window clipped to the card
    // outline shows only the card.
    if (compositorActive())
        setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setWindowTitle("Zuv Zeviv");
    // Makes the native window now, so windowHandle() is non-null for setClickThrough and
    // isClickThrough.
    create();
    setClickThrough(true);
}

NotchPanelWindow::~NotchPanelWindow() = default;

void NotchPanelWindow::setContent(QWidget* content) {
    content_ = content;
    content_->setParent(this);
    content_->setGeometry(rect());
    content_->show();
}

void NotchPanelWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (content_)
        content_->setGeometry(rect());
}

void NotchPanelWindow::setClickThrough(bool on) {
    // Changing the widget's flags would recreate the native window; the
    // QWindow flag alone switches the X input shape in place.
    overrideWindowFlags(on ? (windowFlags() | Qt::WindowTransparentForInput)
                           : (windowFlags() & ~Qt::WindowTransparentForInput));
    windowHandle()->setFlag(Qt::WindowTransparentForInput, on);
}

bool NotchPanelWindow::isClickThrough() const {
    return windowHandle()->flags().testFlag(Qt::WindowTransparentForInput);
}

void NotchPanelWindow::setTakesKeyboardFocus(bool on) {
    if (on == takesFocus_)
        return;
    takesFocus_ = on;
    if (on)
        takeFocus();
    else
        returnFocus();
}

void NotchPanelWindow::takeFocus() {
    if (!isVisible())
        return;
    if (auto* connection = x11Connection()) {
        const quint32 focus = currentX11Focus(connection);
        // Skipped when the panel already has focus, so taking focus twice does not replace the
        // window to return to with the panel itself.
        if (focus != winId())
            previousFocus_ = focus;
    }
    activateWindow();
}

void NotchPanelWindow::returnFocus() {
    auto* connection = x11Connection();
    const bool focused = QGuiApplication::focusWindow() == windowHandle();
    // Focus is handed back only while the panel still holds it, so a window the user clicked into
    // meanwhile keeps it. The values 0 (none) and 1 (PointerRoot) name no real window.
    if (connection && focused && previousFocus_ > XCB_INPUT_FOCUS_POINTER_ROOT) {
        // The window that had the keyboard may be gone by now: then the X
        // error is dropped and the server keeps its own fallback.
        xcb_discard_reply(connection, xcb_set_input_focus_checked(connection, XCB_INPUT_FOCUS_POINTER_ROOT,
                                                                  previousFocus_, XCB_CURRENT_TIME)
                                          .sequence);
        xcb_flush(connection);
    }
    previousFocus_ = 0;
}

void NotchPanelWindow::setVisibleRegion(const QRegion& region) {
    region_ = region;
    applyVisibility();
}

void NotchPanelWindow::bringToFront() {
    ordered_ = true;
    applyVisibility();
    if (isVisible())
        raise();
}

void NotchPanelWindow::applyVisibility() {
    // ordered_ turns true only in bringToFront, so a region alone never shows the window, and an
    // empty region hides it even after bringToFront.
    const bool shouldShow = ordered_ && !region_.isEmpty();
    if (!shouldShow) {
        if (isVisible()) {
            if (takesFocus_)
                returnFocus();
            hide();
        }
        return;
    }
    // The mask is set even when the window is already visible, so a new region reshapes the mapped
    // window.
    setMask(region_);
    if (isVisible())
        return;
    show();
    raise();
    if (takesFocus_)
        takeFocus();
}

#include "moc_notch_panel_window.cpp"
