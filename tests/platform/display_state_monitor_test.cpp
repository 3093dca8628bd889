/*
 * Tests DisplayStateMonitor's lid rule as a pure function, using a table of screen sets and panel
 * facts, and tests that repeated setup is harmless. Each row gives whether a built-in panel was
 * seen before, the current screens, the facts about the panel, and the expected lid state.
 */
#include "platform/display_state_monitor.h"

#include <gtest/gtest.h>

namespace {

// Per the rows: with no built-in panel seen, the lid is never closed. Otherwise it is closed when
// no current screen is the panel. An eDP name marks the panel directly. An XWAYLAND screen counts
// as the panel only when the facts list its size and say the lid is open. With empty facts, or
// with the lid reported closed, a panel-sized XWAYLAND screen still leaves the lid closed.
TEST(DisplayStateMonitor, LidRule) {
    const QSize panel(2880, 1800);
    const QSize external(1920, 1080);
    const NotchScreens::PanelFacts panelLit{{panel}, false};
    const struct {
        bool hadBuiltIn;
        QList<NotchScreens::Screen> screens;
        NotchScreens::PanelFacts facts;
        bool closed;
    } cases[] = {
        {false, {{"HDMI-1", external}}, {}, false},
        {false, {}, {}, false},
        {true, {{"eDP-1", panel}}, {}, false},
        {true, {{"HDMI-1", external}}, {}, true},
        {true, {}, {}, true},
        {true, {{"HDMI-1", external}, {"eDP-1", panel}}, {}, false},
        // Under XWayland the kernel's connectors and logind tell what the names cannot.
        {true, {{"XWAYLAND0", external}, {"XWAYLAND1", panel}}, panelLit, false},
        {true, {{"XWAYLAND0", external}}, panelLit, true},
        {true, {{"XWAYLAND0", panel}}, {}, true},
        {true, {{"XWAYLAND0", panel}}, {{panel}, true}, true},
        {false, {{"XWAYLAND0", external}}, {}, false},
    };
    for (const auto& c : cases) {
        QStringList names;
        for (const NotchScreens::Screen& screen : c.screens)
            names.append(screen.name);
        // Prints the screen names and the reported lid flag, so a failing row can be identified.
        EXPECT_EQ(DisplayStateMonitor::lidClosed(c.hadBuiltIn, c.screens, c.facts), c.closed)
            << names.join(",").toStdString() << " lid closed: " << c.facts.lidClosed;
    }
}

// Calling setup twice must not fail. On a machine with no built-in display, neither query may
// report true.
TEST(DisplayStateMonitor, SetupOnceOnADesktopNeverReportsTheLidClosed) {
    DisplayStateMonitor::setup();
    DisplayStateMonitor::setup();
    EXPECT_FALSE(DisplayStateMonitor::hasBuiltInDisplay());
    EXPECT_FALSE(DisplayStateMonitor::isLidClosed());
}

}  // namespace
