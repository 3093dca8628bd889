/*
 * Owns the tray icon and a menu whose actions are rebuilt from scratch each time the menu is about
 * to show. The owner assigns the public callbacks, flags and settings pointer, then calls setup()
 * once to create the icon. Each rebuild reads those fields again, so check marks and enabled
 * states follow them without any explicit refresh.
 */
#include "app/status_bar_controller.h"

#include "state/app_settings.h"

#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

// The menu has no Qt parent, so the destructor deletes it.
StatusBarController::StatusBarController(QObject* parent) : QObject(parent), menu_(new QMenu) {
    connect(menu_, &QMenu::aboutToShow, this, &StatusBarController::menuNeedsUpdate);
}

StatusBarController::~StatusBarController() {
    delete menu_;
}

// Must run before statusItem() is used; until then the icon pointer is null.
void StatusBarController::setup() {
    statusItem_ = new QSystemTrayIcon(this);
    statusItem_->setIcon(QIcon(QStringLiteral(":/icons/zuv-notch-ui.svg")));
    statusItem_->setToolTip(QStringLiteral("Zuv Zeviv"));
    statusItem_->setContextMenu(menu_);
    // A left click opens the same menu, as the menu-bar item does elsewhere.
    connect(statusItem_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            menu_->popup(QCursor::pos());
    });
    // Builds the menu once up front, so a right click has entries even before aboutToShow has
    // fired.
    menuNeedsUpdate();
}

void StatusBarController::addItem(const QString& title, const std::function<void()>& callback, bool enabled) {
    QAction* action = menu_->addAction(title);
    action->setEnabled(enabled);
    // The callback is read when chosen, so a later assignment still counts.
    connect(action, &QAction::triggered, this, [&callback] {
        if (callback)
            callback();
    });
}

void StatusBarController::addCheckItem(const QString& title, const std::function<void()>& callback, bool checked) {
    // Reuses addItem and then takes the action it just appended, which is the menu's last one.
    addItem(title, callback);
    QAction* action = menu_->actions().constLast();
    action->setCheckable(true);
    action->setChecked(checked);
}

void StatusBarController::menuNeedsUpdate() {
    // QMenu::clear deletes the actions it owns, so the connections made on the previous build go
    // with them.
    menu_->clear();
    addItem(QStringLiteral("Zuv Zeviv Settings…"), onOpenSettings);
    menu_->actions().constLast()->setShortcut(QKeySequence(QStringLiteral("Ctrl+,")));
    // Greyed out unless isUpdaterAvailable is set; Test Conversation likewise stays disabled while
    // its predicate is unset or returns false.
    addItem(QStringLiteral("Check for Updates…"), onCheckForUpdates, isUpdaterAvailable);
    menu_->addSeparator();
    addItem(QStringLiteral("Compose"), onCompose);
    menu_->addSeparator();
    addItem(QStringLiteral("Test Payload"), onTestPayload);
    addItem(QStringLiteral("Test Chat"), onTestChat);
    addItem(QStringLiteral("Test Conversation"), onTestConversation,
            isTestConversationEnabled && isTestConversationEnabled());
    menu_->addSeparator();
    // Without a settings object, Small Mode shows unchecked and both visibility items show
    // checked.
    addCheckItem(QStringLiteral("Small Mode"), onToggleSmallMode, settings && settings->smallMode());
    menu_->addSeparator();
    addCheckItem(QStringLiteral("Show in Taskbar"), onToggleDockIcon, !settings || settings->showDockIcon());
    addCheckItem(QStringLiteral("Show in Tray"), onToggleStatusBar, !settings || settings->showStatusBarIcon());
    menu_->addSeparator();
    QAction* quit = menu_->addAction(QStringLiteral("Quit Zuv Zeviv"));
    quit->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    // Quit bypasses the callbacks and ends the application event loop directly.
    connect(quit, &QAction::triggered, qApp, &QCoreApplication::quit);
}

#include "moc_status_bar_controller.cpp"
