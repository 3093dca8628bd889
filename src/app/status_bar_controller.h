#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class AppSettings;
class QMenu;
class QSystemTrayIcon;

// The tray icon and its menu. The menu is rebuilt each time it opens, so
// titles, check marks and enabled states always show current values.
class StatusBarController : public QObject {
    Q_OBJECT
public:
    explicit StatusBarController(QObject* parent = nullptr);
    ~StatusBarController() override;

    // Creates the tray icon (hidden until shown).
    void setup();
    QSystemTrayIcon* statusItem() const { return statusItem_; }
    QMenu* menu() const { return menu_; }

    // Called before the menu opens.
    void menuNeedsUpdate();

    QPointer<AppSettings> settings;
    std::function<void()> onOpenSettings;
    std::function<void()> onCompose;
    std::function<void()> onTestPayload;
    std::function<void()> onTestChat;
    std::function<void()> onTestConversation;
    std::function<void()> onToggleSmallMode;
    std::function<void()> onToggleDockIcon;
    std::function<void()> onToggleStatusBar;
    std::function<void()> onCheckForUpdates;
    bool isUpdaterAvailable = false;
    std::function<bool()> isTestConversationEnabled;

private:
    void addItem(const QString& title, const std::function<void()>& callback, bool enabled = true);
    void addCheckItem(const QString& title, const std::function<void()>& callback, bool checked);

    QSystemTrayIcon* statusItem_ = nullptr;
    QMenu* menu_ = nullptr;
};
