#pragma once

#include <QWidget>

class CompanionInstallSection;
class AppSettings;
class UpdateFeedChecker;

// The General tab: update checks, whether the app shows in the taskbar and
// the tray, the companion's installation and the version.
class GeneralSettingsView : public QWidget {
    Q_OBJECT
public:
    // `updater` only when updates are available.
    GeneralSettingsView(AppSettings* settings, UpdateFeedChecker* updater, QWidget* parent = nullptr);

    CompanionInstallSection* companionSection() const { return companion_; }

    // The footer's text: empty without a version.
    static QString versionLine(const QString& version);

    // Seconds and labels of the check intervals offered.
    static const QList<std::pair<int, QString>> checkIntervals;

private:
    QWidget* updates(UpdateFeedChecker* updater);
    QWidget* presence(AppSettings* settings);
    QWidget* companion();
    QWidget* footer();

    CompanionInstallSection* companion_ = nullptr;
};
