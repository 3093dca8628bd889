// The tray menu and the observers that keep the panel's mode and place in
// step with the state.
#include "app/app_delegate.h"

#include "app/status_bar_controller.h"
#include "panel/message_router.h"
#include "panel/panel_interaction.h"
#include "panel/test_actions.h"
#include "platform/display_configuration_notifier.h"
#include "platform/sleep_watcher.h"
#include "platform/update_feed_checker.h"
#include "state/app_presence.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QSystemTrayIcon>
#include <QTimer>

void AppDelegate::setupStatusBar() {
    auto controller = std::make_unique<StatusBarController>();
    controller->settings = &settings_;
    QPointer<AppDelegate> self(this);
    // Wraps a member function pointer in a lambda guarded by the QPointer, so menu actions that
    // fire after destruction are ignored.
    auto call = [self](void (AppDelegate::*member)()) {
        return [self, member] {
            if (self)
                (self.data()->*member)();
        };
    };
    controller->onOpenSettings = call(&AppDelegate::showSettingsWindow);
    // Copies updaterReady_ at setup time, so later changes do not reach this flag;
    // onCheckForUpdates reads the live value on each call.
    controller->isUpdaterAvailable = updaterReady_;
    controller->onCheckForUpdates = [self] {
        if (self && self->updaterReady_)
            self->updater_->checkForUpdates();
    };
    // The tray goes before the router and the test actions it calls.
    controller->onCompose = [router = messageRouter_.get()] { router->openCompose(); };
    // The router and test-action pointers are captured raw when this runs, so both objects must
    // already exist.
    TestActions* tests = testActions_.get();
    controller->onTestPayload = [tests] { tests->sendTestPayload(); };
    controller->onTestChat = [tests] { tests->sendTestChat(); };
    controller->onTestConversation = [tests] { tests->sendTestConversation(); };
    // Evaluated each time it is asked. It needs more than one character, which matches
    // sendTestConversation's minimum of two.
    controller->isTestConversationEnabled = [self] { return self && self->characterStore_.characters().size() > 1; };
    controller->onToggleSmallMode = call(&AppDelegate::toggleSmallMode);
    controller->onToggleDockIcon = call(&AppDelegate::toggleDockIcon);
    controller->onToggleStatusBar = call(&AppDelegate::toggleStatusBarIcon);
    statusBarController_ = std::move(controller);
    // The tray icon is created only when the setting is on; otherwise creation waits until
    // applyStatusBarIconVisibility(true).
    if (settings_.showStatusBarIcon())
        applyStatusBarIconVisibility(true);

    // Update results appear as parentless modal boxes. Choosing Open hands the release page to the
    // desktop's default handler.
    connect(updater_.get(), &UpdateFeedChecker::updateFound, this, [](const QString& version, const QUrl& page) {
        if (QMessageBox::information(nullptr, QStringLiteral("Zuv Zeviv"),
                                     QStringLiteral("Version %1 is available.").arg(version),
                                     QMessageBox::Open | QMessageBox::Close) == QMessageBox::Open)
            QDesktopServices::openUrl(page);
    });
    connect(updater_.get(), &UpdateFeedChecker::upToDate, this, [] {
        QMessageBox::information(nullptr, QStringLiteral("Zuv Zeviv"), QStringLiteral("Zuv Zeviv is up to date."));
    });
}

void AppDelegate::toggleDockIcon() {
    AppPresence::setShowDockIcon(settings_, !settings_.showDockIcon());
}

void AppDelegate::toggleStatusBarIcon() {
    AppPresence::setShowStatusBarIcon(settings_, !settings_.showStatusBarIcon());
}

// Creates the tray item lazily, only on the first show; hiding never creates one. It does nothing
// before setupStatusBar.
void AppDelegate::applyStatusBarIconVisibility(bool visible) {
    if (!statusBarController_)
        return;
    if (visible && !statusBarController_->statusItem())
        statusBarController_->setup();
    if (QSystemTrayIcon* item = statusBarController_->statusItem())
        item->setVisible(visible);
}

void AppDelegate::observePresenceSettings() {
    QPointer<AppDelegate> self(this);
    // Each change is deferred with a zero-delay single shot tied to this object, so it is dropped
    // if the delegate is destroyed first. Both handlers are called once at the end to apply the
    // current settings.
    auto dockChanged = [self] {
        QTimer::singleShot(0, self, [self] {
            if (self)
                self->updateDockIconVisibility();
        });
    };
    auto trayChanged = [self] {
        QTimer::singleShot(0, self, [self] {
            if (self)
                self->applyStatusBarIconVisibility(self->settings_.showStatusBarIcon());
        });
    };
    connect(&settings_, &AppSettings::showDockIconChanged, this, dockChanged);
    connect(&settings_, &AppSettings::showStatusBarIconChanged, this, trayChanged);
    dockChanged();
    trayChanged();
}

void AppDelegate::observeSleepWake() {
    sleepWatcher_ = std::make_unique<SleepWatcher>();
    // panelInteraction_ must exist before this runs. Display changes are queued, so the handler
    // runs on a later pass of the event loop rather than inside the notifier's emit.
    connect(sleepWatcher_.get(), &SleepWatcher::didWake, panelInteraction_.get(), &PanelInteraction::didWake);
    connect(&DisplayConfigurationNotifier::shared(), &DisplayConfigurationNotifier::displayConfigurationChanged,
            panelInteraction_.get(), &PanelInteraction::displayConfigurationChanged, Qt::QueuedConnection);
}
