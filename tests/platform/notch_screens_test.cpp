#include "platform/notch_screens.h"

#include <gtest/gtest.h>
#include <QGuiApplication>

namespace {

TEST(NotchScreens, BuiltInPanelsAreKnownByTheirConnector) {
    const struct {
        const char* name;
        bool builtIn;
    } cases[] = {{"eDP-1", true},   {"eDP1", true},  {"LVDS-1", true},     {"DSI-1", true}, {"edp-1", true},
                 {"HDMI-1", false}, {"DP-2", false}, {"XWAYLAND0", false}, {"", false},     {"VGA-1", false}};
    for (const auto& c : cases)
        EXPECT_EQ(NotchScreens::isBuiltInOutputName(c.name), c.builtIn) << c.name;
}

TEST(NotchScreens, WithoutABuiltInPanelThePrimaryScreenHoldsTheNotch) {
    ASSERT_EQ(NotchScreens::builtInScreen(), nullptr);
    EXPECT_EQ(NotchScreens::notchScreen(), QGuiApplication::primaryScreen());
}

}  // namespace
