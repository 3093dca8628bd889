#pragma once

#include "platform/companion_installer.h"

#include <QStyle>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;

// The "CLI" section of the General tab: installs the `zuv` companion and says
// where it is. The state is read again each time the section comes into view.
class CompanionInstallSection : public QWidget {
    Q_OBJECT
public:
    // `source` is the shipped companion, empty when the app has none.
    explicit CompanionInstallSection(const QString& source, QWidget* parent = nullptr);

    enum class Kind { needsTerminal, error, unknown, installed, another, notInstalled, installing };
    struct CLIInstallStatus {
        Kind kind = Kind::unknown;
        // The path, the message or the reason, by kind.
        QString text;
    };
    const CLIInstallStatus& cliInstallStatus() const { return status_; }

    QCoro::Task<> checkCLIInstallStatus();
    QCoro::Task<> installCLI();
    QCoro::Task<> installForAllUsers();

signals:
    void statusChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The status row's icon (a theme name and the style's stand-in) and text.
    struct StatusLook {
        const char* icon;
        QStyle::StandardPixmap fallback;
        QString text;
    };
    StatusLook look() const;
    void setStatus(CLIInstallStatus status);
    void askBeforeReplacing();
    QCoro::Task<> replace();

    std::optional<CompanionInstaller> installer_;
    CLIInstallStatus status_;
    // Why the last install for all users failed. It says nothing about the
    // user's own copy, which the status goes on showing.
    std::optional<QString> allUsersFailure_;
    QLabel* icon_ = nullptr;
    QLabel* statusText_ = nullptr;
    QLabel* pathNote_ = nullptr;
    QWidget* commandBox_ = nullptr;
    QLabel* allUsersFailureText_ = nullptr;
    QLabel* command_ = nullptr;
    QWidget* confirmation_ = nullptr;
    QLabel* confirmationText_ = nullptr;
    QPushButton* install_ = nullptr;
    QPushButton* installForAll_ = nullptr;
    QWidget* example_ = nullptr;
};
