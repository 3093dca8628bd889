#include "ui/settings/general_settings_view.h"

#include "characters/app_resources.h"
#include "platform/update_feed_checker.h"
#include "state/app_presence.h"
#include "state/app_settings.h"
#include "ui/kit/settings_rows.h"
#include "ui/kit/settings_section.h"
#include "ui/kit/text_kit.h"
#include "ui/kit/toggle_switch.h"
#include "ui/settings/build_number.h"
#include "ui/settings/companion_install_section.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

QWidget* switchLine(const QString& name, QWidget* title, ToggleSwitch* toggle) {
    toggle->setObjectName(name);
    return SettingsRows::labelledLine(title, toggle);
}

}  // namespace

const QList<std::pair<int, QString>> GeneralSettingsView::checkIntervals = {
    {3600, QStringLiteral("Every hour")},
    {21600, QStringLiteral("Every 6 hours")},
    {86400, QStringLiteral("Daily")},
    {604800, QStringLiteral("Weekly")},
};

GeneralSettingsView::GeneralSettingsView(AppSettings* settings, UpdateFeedChecker* updater, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setSpacing(24);
    column->setContentsMargins(24, 24, 24, 24);
    column->addWidget(updates(updater));
    column->addWidget(presence(settings));
    column->addWidget(companion());
    column->addWidget(footer());
    column->addStretch();
}

QWidget* GeneralSettingsView::updates(UpdateFeedChecker* updater) {
    auto* section = new SettingsSection(QStringLiteral("UPDATES"));
    QVBoxLayout* rows = section->content();
    rows->setSpacing(10);
    if (!updater) {
        QLabel* caption = TextKit::label(tr("Updates are unavailable: no update feed is configured."),
                                         TextKit::font(13), TextKit::Tone::secondary);
        caption->setObjectName(QStringLiteral("updatesUnavailable"));
        rows->addWidget(caption);
        return section;
    }
    auto* automatic = new ToggleSwitch;
    automatic->setChecked(updater->automaticallyChecksForUpdates());
    connect(automatic, &ToggleSwitch::toggled, updater, &UpdateFeedChecker::setAutomaticallyChecksForUpdates);
    rows->addWidget(switchLine(QStringLiteral("automaticChecks"),
                               TextKit::titleLabel(tr("Check for updates automatically")), automatic));

    auto* interval = new QComboBox;
    interval->setObjectName(QStringLiteral("checkInterval"));
    interval->setFixedWidth(150);
    for (const auto& [seconds, label] : checkIntervals)
        interval->addItem(label, seconds);
    interval->setCurrentIndex(interval->findData(int(updater->updateCheckInterval())));
    connect(interval, &QComboBox::activated, updater,
            [interval, updater](int index) { updater->setUpdateCheckInterval(interval->itemData(index).toDouble()); });
    auto* intervalLine = new QWidget;
    auto* intervalRow = new QHBoxLayout(intervalLine);
    intervalRow->setContentsMargins(0, 0, 0, 0);
    intervalRow->addWidget(TextKit::titleLabel(tr("Check interval")));
    intervalRow->addStretch();
    intervalRow->addWidget(interval);
    rows->addWidget(intervalLine);

    auto* checkNow = new QPushButton(tr("Check for Updates Now"));
    checkNow->setObjectName(QStringLiteral("checkNow"));
    connect(checkNow, &QPushButton::clicked, updater, &UpdateFeedChecker::checkForUpdates);
    auto* checkLine = new QHBoxLayout;
    checkLine->addWidget(checkNow);
    checkLine->addStretch();
    rows->addLayout(checkLine);
    return section;
}

QWidget* GeneralSettingsView::presence(AppSettings* settings) {
    auto* section = new SettingsSection(QStringLiteral("APP PRESENCE"));
    QVBoxLayout* rows = section->content();
    rows->setSpacing(10);
    auto* taskbar = new ToggleSwitch;
    auto* tray = new ToggleSwitch;
    rows->addWidget(switchLine(QStringLiteral("showDockIcon"),
                               SettingsRows::symbolTitle("window-new", tr("Show in Taskbar")), taskbar));
    rows->addWidget(switchLine(QStringLiteral("showStatusBarIcon"),
                               SettingsRows::symbolTitle("view-list-details", tr("Show in Tray")), tray));
    rows->addWidget(TextKit::helpLabel(
        tr("At least one must stay enabled. Hiding the taskbar entry also removes the app from Alt+Tab.")));
    connect(taskbar, &ToggleSwitch::toggled, settings,
            [settings](bool shown) { AppPresence::setShowDockIcon(*settings, shown); });
    connect(tray, &ToggleSwitch::toggled, settings,
            [settings](bool shown) { AppPresence::setShowStatusBarIcon(*settings, shown); });
    auto refresh = [settings, taskbar, tray] {
        const QSignalBlocker taskbarBlocker(taskbar);
        const QSignalBlocker trayBlocker(tray);
        taskbar->setChecked(settings->showDockIcon());
        tray->setChecked(settings->showStatusBarIcon());
    };
    connect(settings, &AppSettings::showDockIconChanged, taskbar, refresh);
    connect(settings, &AppSettings::showStatusBarIconChanged, tray, refresh);
    refresh();
    return section;
}

QWidget* GeneralSettingsView::companion() {
    auto* section = new SettingsSection(QStringLiteral("CLI"));
    companion_ = new CompanionInstallSection(AppResources::find(QStringLiteral("zuv-cli-bin")));
    section->content()->addWidget(companion_);
    return section;
}

QString GeneralSettingsView::versionLine(const QString& version) {
    if (version.isEmpty())
        return {};
    return QStringLiteral("Zuv Zeviv UI v%1 (%2)").arg(version, QStringLiteral(ZUV_BUILD_NUMBER));
}

QWidget* GeneralSettingsView::footer() {
    QLabel* footer = TextKit::label(versionLine(QCoreApplication::applicationVersion()), TextKit::monospaceFont(11),
                                    TextKit::Tone::faint);
    footer->setObjectName(QStringLiteral("version"));
    footer->setAlignment(Qt::AlignCenter);
    footer->setVisible(!footer->text().isEmpty());
    return footer;
}

#include "moc_general_settings_view.cpp"
