/*
 * Checks how NotchScreens finds the screen with the notch: by connector name when names tell, by
 * the primary screen when no built-in panel is known, and otherwise by matching screen sizes to
 * the modes of lit built-in panels while the lid is open. XWaylandLaptop writes a drm sysfs tree
 * into a temporary folder and hands it and an in-memory lid to setFactSources. TearDown points
 * that shared setting back at /sys/class/drm with no lid, so later tests see the real sources.
 */
#include "platform/notch_screens.h"

#include "platform/drm_connectors.h"
#include "support/memory_lid_switch.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

namespace {

TEST(NotchScreens, BuiltInPanelsAreKnownByTheirConnector) {
    // Any letter case of eDP, LVDS or DSI counts, with or without a dash; external connectors and
    // an empty name do not.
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

// A /sys/class/drm of our own: one folder per connector with the kernel's
// status, enabled and modes files.
class DrmTree {
public:
    void addConnector(const QString& name, const char* status, const char* enabled, const char* modes) {
        // Calling it again for an existing folder rewrites its three files, which is how a test
        // changes a panel in place.
        const QDir folder(root_.filePath(name));
        ASSERT_TRUE(QDir().mkpath(folder.path()));
        write(folder.filePath(QStringLiteral("status")), status);
        write(folder.filePath(QStringLiteral("enabled")), enabled);
        write(folder.filePath(QStringLiteral("modes")), modes);
    }
    QString path() const { return root_.path(); }

private:
    static void write(const QString& path, const char* text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(text) + '\n');
    }

    QTemporaryDir root_;
};

// A laptop whose own panel (eDP, 2880x1800) is lit beside an external screen.
class XWaylandLaptop : public ::testing::Test {
protected:
    void SetUp() override {
        drm.addConnector(QStringLiteral("card0-eDP-1"), "connected", "enabled", "2880x1800\n1920x1200");
        drm.addConnector(QStringLiteral("card0-HDMI-A-1"), "connected", "enabled", "1920x1080\n1280x720");
        drm.addConnector(QStringLiteral("card0-DP-1"), "disconnected", "disabled", "");
        // A built-in panel that is disconnected, on another card, so its mode must not be listed.
        drm.addConnector(QStringLiteral("card1-LVDS-1"), "disconnected", "disabled", "1366x768");
        ASSERT_TRUE(QDir().mkpath(QDir(drm.path()).filePath(QStringLiteral("card0"))));
        NotchScreens::setFactSources(drm.path(), lid);
    }
    void TearDown() override { NotchScreens::setFactSources(QStringLiteral("/sys/class/drm"), nullptr); }

    DrmTree drm;
    std::shared_ptr<MemoryLidSwitch> lid = std::make_shared<MemoryLidSwitch>();
};

TEST_F(XWaylandLaptop, TheKernelListsTheLitBuiltInPanelsModes) {
    // Only eDP-1 is built in, connected and enabled, so its modes come back in file order; HDMI is
    // lit but external.
    EXPECT_EQ(DrmConnectors::litBuiltInPanelSizes(drm.path()), (QList<QSize>{{2880, 1800}, {1920, 1200}}));
    drm.addConnector(QStringLiteral("card0-eDP-1"), "connected", "disabled", "2880x1800");
    EXPECT_TRUE(DrmConnectors::litBuiltInPanelSizes(drm.path()).isEmpty()) << "switched off";
    EXPECT_TRUE(DrmConnectors::litBuiltInPanelSizes(QStringLiteral("/nonexistent")).isEmpty());
}

TEST_F(XWaylandLaptop, ThePanelIsTheScreenOfItsSizeWhileTheLidIsOpen) {
    const QList<NotchScreens::Screen> screens = {{QStringLiteral("XWAYLAND0"), {1920, 1080}},
                                                 {QStringLiteral("XWAYLAND1"), {2880, 1800}}};
    // The names tell nothing, so sizes decide: XWAYLAND1 matches the panel's 2880x1800 mode.
    EXPECT_EQ(NotchScreens::builtInIndex(screens, NotchScreens::currentFacts(screens)), 1);

    const QList<NotchScreens::Screen> sideways = {{QStringLiteral("XWAYLAND0"), {1800, 2880}}};
    // Rotated, the screen reports 1800x2880, and the panel still matches with width and height
    // swapped.
    EXPECT_EQ(NotchScreens::builtInIndex(sideways, NotchScreens::currentFacts(sideways)), 0);

    lid->setClosed(true);
    // With the lid closed no screen counts as the panel, whatever the drm files say.
    EXPECT_EQ(NotchScreens::builtInIndex(screens, NotchScreens::currentFacts(screens)), -1);
}

TEST_F(XWaylandLaptop, OutputNamesThatTellNeedNothingElse) {
    const QList<NotchScreens::Screen> screens = {{QStringLiteral("HDMI-1"), {2880, 1800}},
                                                 {QStringLiteral("eDP-1"), {2880, 1800}}};
    lid->setClosed(true);
    // An eDP name among the screens lets currentFacts skip the drm tree and the lid, so the facts
    // stay empty and open, and the name alone picks index 1.
    const NotchScreens::PanelFacts facts = NotchScreens::currentFacts(screens);
    EXPECT_TRUE(facts.litPanelSizes.isEmpty());
    EXPECT_FALSE(facts.lidClosed);
    EXPECT_EQ(NotchScreens::builtInIndex(screens, facts), 1);
}

}  // namespace
