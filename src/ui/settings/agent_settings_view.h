#pragma once

#include <QList>
#include <QWidget>

class AppSettings;
class QLabel;

// The settings that steer every character's agent: the user's context file,
// chat dismissal, shell commands and their trusted prefixes, dataset logging,
// session limits and the tic-tac-toe opponent. Each control writes its
// setting at once; the agents read it the next time they need it.
class AgentSettingsView : public QWidget {
    Q_OBJECT
public:
    explicit AgentSettingsView(AppSettings* settings, QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;

private:
    using Flag = bool (AppSettings::*)() const;
    using SetFlag = void (AppSettings::*)(bool);
    using Number = qint64 (AppSettings::*)() const;
    using SetNumber = void (AppSettings::*)(qint64);
    using Changed = void (AppSettings::*)();

    QWidget* contextSection();
    QWidget* behaviorSection();
    QWidget* sessionSection();
    QWidget* gamesSection();
    QWidget* trustedCommands();
    QWidget* cliWarning();
    QWidget* switchRow(const QString& title, Flag flag, SetFlag setFlag, Changed changed);
    QWidget* numberRow(const QString& title, Number number, SetNumber setNumber, Changed changed);
    QWidget* openButton(const char* themeIcon, const QString& text, const QString& folder);
    void showContextStatus();
    void showDependentRows();

    AppSettings* settings_;
    QWidget* contextDot_ = nullptr;
    QLabel* contextText_ = nullptr;
    QList<QWidget*> cliRows_;
    QWidget* datasetsButton_ = nullptr;
};
