#include "ui/settings/general_settings_view.h"

#include "platform/update_feed_checker.h"
#include "support/wait_until.h"
#include "ui/kit/toggle_switch.h"
#include "ui/settings/companion_install_section.h"
#include "ui/settings/settings_tab_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QRegularExpression>

namespace {

class GeneralTab : public SettingsTabFixture {
protected:
    ToggleSwitch* toggle(const GeneralSettingsView& tab, const char* name) {
        return tab.findChild<ToggleSwitch*>(QLatin1String(name));
    }
};

TEST_F(GeneralTab, WithoutAFeedUpdatesAreOnlyACaption) {
    GeneralSettingsView tab(&settings, nullptr);
    QLabel* caption = tab.findChild<QLabel*>(QStringLiteral("updatesUnavailable"));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), "Updates are unavailable: no update feed is configured.");
    EXPECT_EQ(tab.findChild<QComboBox*>(), nullptr);
    render(&tab, QStringLiteral("general-tab-no-feed"));
}

TEST_F(GeneralTab, UpdateScheduleIsKeptInTheSettingsFile) {
    UpdateFeedChecker updater(QUrl(QStringLiteral("https://updates.example.com/feed.json")), QVersionNumber(1, 0),
                              AppSettings::filePath());
    ASSERT_EQ(updater.start(), std::nullopt);
    updater.setUpdateCheckInterval(7200);
    GeneralSettingsView tab(&settings, &updater);
    QComboBox* interval = tab.findChild<QComboBox*>(QStringLiteral("checkInterval"));
    ASSERT_NE(interval, nullptr);
    // No offered interval matches, so none is selected until one is chosen.
    EXPECT_EQ(interval->currentIndex(), -1);
    interval->setCurrentIndex(3);
    emit interval->activated(3);
    EXPECT_EQ(stored(QStringLiteral("updates/updateCheckInterval")).toDouble(), 604800);

    toggle(tab, "automaticChecks")->click();
    EXPECT_TRUE(stored(QStringLiteral("updates/automaticallyChecksForUpdates")).toBool());
    EXPECT_TRUE(updater.automaticallyChecksForUpdates());
    render(&tab, QStringLiteral("general-tab"));
}

struct PresenceCase {
    bool taskbar;
    bool tray;
    const char* clicked;
    bool taskbarAfter;
    bool trayAfter;
};

TEST_F(GeneralTab, PresenceNeverHidesBoth) {
    const PresenceCase cases[] = {
        {true, true, "showDockIcon", false, true},  {true, true, "showStatusBarIcon", true, false},
        {true, false, "showDockIcon", false, true}, {false, true, "showStatusBarIcon", true, false},
        {false, true, "showDockIcon", true, true},  {true, false, "showStatusBarIcon", true, true},
    };
    GeneralSettingsView tab(&settings, nullptr);
    for (const PresenceCase& c : cases) {
        settings.setShowDockIcon(c.taskbar);
        settings.setShowStatusBarIcon(c.tray);
        toggle(tab, c.clicked)->click();
        const QString what = QStringLiteral("%1/%2 %3").arg(c.taskbar).arg(c.tray).arg(QLatin1String(c.clicked));
        EXPECT_EQ(stored(QStringLiteral("overlay.showDockIcon")).toBool(), c.taskbarAfter) << qPrintable(what);
        EXPECT_EQ(stored(QStringLiteral("overlay.showStatusBarIcon")).toBool(), c.trayAfter) << qPrintable(what);
        EXPECT_EQ(toggle(tab, "showDockIcon")->isChecked(), c.taskbarAfter) << qPrintable(what);
        EXPECT_EQ(toggle(tab, "showStatusBarIcon")->isChecked(), c.trayAfter) << qPrintable(what);
    }
}

TEST_F(GeneralTab, FindsTheCompanionTheBuildShips) {
    const QByteArray previous = qgetenv("ZUV_RESOURCE_DIR");
    qputenv("ZUV_RESOURCE_DIR", qgetenv("ZUV_BUILD_DIR") + "/resources");
    GeneralSettingsView tab(&settings, nullptr);
    qputenv("ZUV_RESOURCE_DIR", previous);
    tab.show();
    CompanionInstallSection* companion = tab.companionSection();
    ASSERT_TRUE(
        waitUntil([&] { return companion->cliInstallStatus().kind != CompanionInstallSection::Kind::unknown; }));
    EXPECT_EQ(companion->cliInstallStatus().kind, CompanionInstallSection::Kind::notInstalled);
    render(&tab, QStringLiteral("general-tab-companion"));
}

TEST_F(GeneralTab, FooterNamesVersionAndBuild) {
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Zuv Zeviv UI v0\\.1\\.0 \\(\\d+\\)$"))
                    .match(GeneralSettingsView::versionLine(QStringLiteral("0.1.0")))
                    .hasMatch());
    EXPECT_EQ(GeneralSettingsView::versionLine(QString()), "");
}

}  // namespace
