/*
 * Checks the panel window against the X server itself over XCB, so the fixture insists on the xcb
 * platform. Each small helper sends one request on Qt's own X connection and frees the reply. When
 * no reply comes, they return false, 0 or an empty rectangle. The tests confirm that the window is
 * override-redirect and stays on top, and that it sits centred under the top edge. They also check
 * that click-through toggles without a new native window, and that keyboard focus is taken and
 * handed back.
 */
#include "overlay/notch_overlay_view_model.h"
#include "panel/notch_panel_controller.h"
#include "platform/notch_panel_window.h"
#include "state/app_settings.h"
#include "support/temp_home.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>
#include <qguiapplication_platform.h>
#include <xcb/xcb.h>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QWindow>

namespace {

xcb_connection_t* connection() {
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

bool overrideRedirect(WId window) {
    auto cookie = xcb_get_window_attributes(connection(), xcb_window_t(window));
    xcb_get_window_attributes_reply_t* reply = xcb_get_window_attributes_reply(connection(), cookie, nullptr);
    // XCB replies are allocated for the caller, and free on a null pointer does nothing, so the
    // failed case needs no separate branch.
    const bool result = reply && reply->override_redirect;
    free(reply);
    return result;
}

WId inputFocus() {
    auto cookie = xcb_get_input_focus(connection());
    xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(connection(), cookie, nullptr);
    const WId focus = reply ? reply->focus : 0;
    free(reply);
    return focus;
}

QRect x11Geometry(WId window) {
    auto cookie = xcb_get_geometry(connection(), xcb_window_t(window));
    xcb_get_geometry_reply_t* reply = xcb_get_geometry_reply(connection(), cookie, nullptr);
    const QRect rect = reply ? QRect(reply->x, reply->y, reply->width, reply->height) : QRect();
    free(reply);
    return rect;
}

struct PanelX11Test : ::testing::Test {
    TempHome home;
    AppSettings settings;
    NotchOverlayViewModel viewModel;
    NotchPanelController panel{&viewModel, &settings};
    NotchPanelWindow* window = panel.window();

    // A failed ASSERT here stops the test before any XCB call runs on a connection that other
    // platforms would not have.
    void SetUp() override { ASSERT_EQ(QGuiApplication::platformName(), "xcb"); }
};

TEST_F(PanelX11Test, BypassesTheWindowManagerAndSitsUnderTheTopEdge) {
    EXPECT_TRUE(overrideRedirect(window->winId()));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(window->testAttribute(Qt::WA_TranslucentBackground), NotchPanelWindow::compositorActive());
    viewModel.openCompose(nullptr, "Zuv");
    panel.showPanel();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // QRect::center computes (left + right) / 2 with right = left + width − 1, so a 1920-wide
    // screen at 0 gives 959. The + 1 turns that into 960, and 960 − 500 = 460.
    EXPECT_EQ(x11Geometry(window->winId()), QRect(screen.center().x() + 1 - 500, screen.top(), 1000, 850));
}

TEST_F(PanelX11Test, ClickThroughSwitchesInPlace) {
    const WId id = window->winId();
    EXPECT_TRUE(window->isClickThrough());
    panel.enableInteraction(false, 200);
    EXPECT_FALSE(window->isClickThrough());
    EXPECT_EQ(window->winId(), id) << "the native window is not recreated";
    EXPECT_TRUE(overrideRedirect(window->winId()));
    panel.disableInteraction();
    EXPECT_TRUE(window->isClickThrough());
    EXPECT_EQ(window->winId(), id);
}

TEST_F(PanelX11Test, TakesTheKeyboardWhileInteractiveAndHandsItBack) {
    QLineEdit other;
    other.setWindowTitle("someone else");
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    // Another window holds the focus first, so that handing the focus back can be observed at the
    // end.
    other.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return inputFocus() == other.winId(); }, 2000));

    viewModel.openCompose(nullptr, "Zuv");
    panel.showPanel();
    ASSERT_TRUE(waitUntil([&] { return window->isVisible(); }, 1000));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    panel.enableInteraction(false, viewModel.interactiveCardHeight());
    ASSERT_TRUE(waitUntil([&] { return inputFocus() == window->winId(); }, 2000));
    // Both the X server's focus and Qt's focus window must point at the panel before typing, or
    // the key clicks could land elsewhere.
    ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == window->windowHandle(); }, 2000));
    QTest::keyClicks(QApplication::focusWidget(), "hi");
    EXPECT_EQ(viewModel.compose()->composeDraftText(), "hi") << "typing reaches the compose card";

    panel.disableInteraction();
    EXPECT_TRUE(waitUntil([&] { return inputFocus() == other.winId(); }, 2000));
}

}  // namespace
