/*
 * Declares the one object that holds every user setting in memory and mirrors it to a QSettings
 * file. Each setting is a Q_PROPERTY with a getter that returns a member field, a setter, and a
 * no-argument Changed signal, so the meta-object system and any binding can read, write and watch
 * it by name. Values come in from the file through load and its typed loadX helpers, each given a
 * code default. They go out through the setters, and the private assign template bundles one
 * setter's work: update the field, emit its signal and hand a QVariant to the store, with
 * PendingSave covering failed writes.
 */
#pragma once

#include "core/local_api_port.h"
#include "core/pending_save.h"
#include "state/tic_tac_toe_difficulty.h"

#include <QObject>
#include <QSettings>
#include <QString>
#include <QStringList>

// Every user setting, one property each, persisted the moment it is assigned
// under "overlay.<property>" in ~/.config/zuv-notch-ui/zuv-notch-ui.conf.
// Defaults live here in code: nothing is written until a value is assigned.
// Each assignment notifies first and then writes, even when the value is the
// same; a failed write is logged and tried again (PendingSave). Main thread
// only; the app makes one instance and hands it around.
class AppSettings : public QObject {
    Q_OBJECT
    Q_PROPERTY(
        double appearanceDuration READ appearanceDuration WRITE setAppearanceDuration NOTIFY appearanceDurationChanged)
    Q_PROPERTY(QString bgColorHex READ bgColorHex WRITE setBgColorHex NOTIFY bgColorHexChanged)
    Q_PROPERTY(QString borderColorHex READ borderColorHex WRITE setBorderColorHex NOTIFY borderColorHexChanged)
    Q_PROPERTY(QString textColorHex READ textColorHex WRITE setTextColorHex NOTIFY textColorHexChanged)
    Q_PROPERTY(double notchOffset READ notchOffset WRITE setNotchOffset NOTIFY notchOffsetChanged)
    Q_PROPERTY(double horizontalOffset READ horizontalOffset WRITE setHorizontalOffset NOTIFY horizontalOffsetChanged)
    Q_PROPERTY(double notchVisualWidth READ notchVisualWidth WRITE setNotchVisualWidth NOTIFY notchVisualWidthChanged)
    Q_PROPERTY(double cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY cornerRadiusChanged)
    Q_PROPERTY(double borderWidth READ borderWidth WRITE setBorderWidth NOTIFY borderWidthChanged)
    Q_PROPERTY(double textSpeed READ textSpeed WRITE setTextSpeed NOTIFY textSpeedChanged)
    Q_PROPERTY(bool smallMode READ smallMode WRITE setSmallMode NOTIFY smallModeChanged)
    Q_PROPERTY(bool suppressOnMicActive READ suppressOnMicActive WRITE setSuppressOnMicActive NOTIFY
                   suppressOnMicActiveChanged)
    Q_PROPERTY(bool suppressOnCameraActive READ suppressOnCameraActive WRITE setSuppressOnCameraActive NOTIFY
                   suppressOnCameraActiveChanged)
    Q_PROPERTY(bool startupEnabled READ startupEnabled WRITE setStartupEnabled NOTIFY startupEnabledChanged)
    Q_PROPERTY(QString startupName READ startupName WRITE setStartupName NOTIFY startupNameChanged)
    Q_PROPERTY(QString startupNameColorHex READ startupNameColorHex WRITE setStartupNameColorHex NOTIFY
                   startupNameColorHexChanged)
    Q_PROPERTY(QString startupMessage READ startupMessage WRITE setStartupMessage NOTIFY startupMessageChanged)
    Q_PROPERTY(bool showDockIcon READ showDockIcon WRITE setShowDockIcon NOTIFY showDockIconChanged)
    Q_PROPERTY(bool showStatusBarIcon READ showStatusBarIcon WRITE setShowStatusBarIcon NOTIFY showStatusBarIconChanged)
    Q_PROPERTY(bool hasCompletedOnboarding READ hasCompletedOnboarding WRITE setHasCompletedOnboarding NOTIFY
                   hasCompletedOnboardingChanged)
    Q_PROPERTY(QString talkEndpointURL READ talkEndpointURL WRITE setTalkEndpointURL NOTIFY talkEndpointURLChanged)
    Q_PROPERTY(qint64 apiPort READ apiPort WRITE setApiPort NOTIFY apiPortChanged)
    Q_PROPERTY(bool hardDismiss READ hardDismiss WRITE setHardDismiss NOTIFY hardDismissChanged)
    Q_PROPERTY(bool allowCLIExecution READ allowCLIExecution WRITE setAllowCLIExecution NOTIFY allowCLIExecutionChanged)
    Q_PROPERTY(QStringList cliTrustedPrefixes READ cliTrustedPrefixes WRITE setCliTrustedPrefixes NOTIFY
                   cliTrustedPrefixesChanged)
    Q_PROPERTY(bool datasetLogging READ datasetLogging WRITE setDatasetLogging NOTIFY datasetLoggingChanged)
    Q_PROPERTY(
        qint64 sessionMaxMessages READ sessionMaxMessages WRITE setSessionMaxMessages NOTIFY sessionMaxMessagesChanged)
    Q_PROPERTY(
        qint64 sessionMaxAgeDays READ sessionMaxAgeDays WRITE setSessionMaxAgeDays NOTIFY sessionMaxAgeDaysChanged)
    Q_PROPERTY(TicTacToeDifficulty ticTacToeDifficulty READ ticTacToeDifficulty WRITE setTicTacToeDifficulty NOTIFY
                   ticTacToeDifficultyChanged)
    Q_PROPERTY(QString testName READ testName WRITE setTestName NOTIFY testNameChanged)
    Q_PROPERTY(QString testNameColorHex READ testNameColorHex WRITE setTestNameColorHex NOTIFY testNameColorHexChanged)
    Q_PROPERTY(QString testMessage READ testMessage WRITE setTestMessage NOTIFY testMessageChanged)

public:
    // Empty, so until the user adds prefixes the trusted list has no entries; static inline gives
    // the header one shared definition across translation units.
    static inline const QStringList defaultCLITrustedPrefixes{};
    // Taken from the core port constant, so settings and the local API start from the same number;
    // the default belongs to that constant.
    static constexpr qint64 defaultApiPort = defaultLocalApiPort;

    // Reads the file found through XDG_CONFIG_HOME (else HOME/.config) now,
    // so a test that moves HOME before constructing gets its own file.
    explicit AppSettings(QObject* parent = nullptr);

    // Static, so the settings file's location can be read without an instance; the constructor
    // comment describes how the directory is chosen.
    static QString filePath();

    // Every setting but hasCompletedOnboarding back to its default, each
    // through its setter, so a reset never brings back onboarding.
    void resetToDefaults();

    // Getters return copies, but QString and QStringList share their data until one side is
    // modified, so reading them does not duplicate the text.
    double appearanceDuration() const { return appearanceDuration_; }
    QString bgColorHex() const { return bgColorHex_; }
    QString borderColorHex() const { return borderColorHex_; }
    QString textColorHex() const { return textColorHex_; }
    double notchOffset() const { return notchOffset_; }
    double horizontalOffset() const { return horizontalOffset_; }
    double notchVisualWidth() const { return notchVisualWidth_; }
    double cornerRadius() const { return cornerRadius_; }
    double borderWidth() const { return borderWidth_; }
    double textSpeed() const { return textSpeed_; }
    bool smallMode() const { return smallMode_; }
    // Small mode draws every card at this fraction of its size.
    static constexpr double smallModeScale = 0.515;
    // Derived from smallMode rather than stored, and not a property of its own: a card 200 units
    // wide draws at 103 in small mode and at 200 otherwise, so anything using it should refresh on
    // smallModeChanged.
    double cardScale() const { return smallMode_ ? smallModeScale : 1.0; }
    bool suppressOnMicActive() const { return suppressOnMicActive_; }
    bool suppressOnCameraActive() const { return suppressOnCameraActive_; }
    bool startupEnabled() const { return startupEnabled_; }
    QString startupName() const { return startupName_; }
    QString startupNameColorHex() const { return startupNameColorHex_; }
    QString startupMessage() const { return startupMessage_; }
    bool showDockIcon() const { return showDockIcon_; }
    bool showStatusBarIcon() const { return showStatusBarIcon_; }
    bool hasCompletedOnboarding() const { return hasCompletedOnboarding_; }
    QString talkEndpointURL() const { return talkEndpointURL_; }
    qint64 apiPort() const { return apiPort_; }
    bool hardDismiss() const { return hardDismiss_; }
    bool allowCLIExecution() const { return allowCLIExecution_; }
    QStringList cliTrustedPrefixes() const { return cliTrustedPrefixes_; }
    bool datasetLogging() const { return datasetLogging_; }
    qint64 sessionMaxMessages() const { return sessionMaxMessages_; }
    qint64 sessionMaxAgeDays() const { return sessionMaxAgeDays_; }
    TicTacToeDifficulty ticTacToeDifficulty() const { return ticTacToeDifficulty_; }
    QString testName() const { return testName_; }
    QString testNameColorHex() const { return testNameColorHex_; }
    QString testMessage() const { return testMessage_; }

    // Writing a property by name, for example through QObject::setProperty or a binding, lands in
    // these same setters through the WRITE entries above, so it is persisted as well.
    void setAppearanceDuration(double value);
    void setBgColorHex(const QString& value);
    void setBorderColorHex(const QString& value);
    void setTextColorHex(const QString& value);
    void setNotchOffset(double value);
    void setHorizontalOffset(double value);
    void setNotchVisualWidth(double value);
    void setCornerRadius(double value);
    void setBorderWidth(double value);
    void setTextSpeed(double value);
    void setSmallMode(bool value);
    void setSuppressOnMicActive(bool value);
    void setSuppressOnCameraActive(bool value);
    void setStartupEnabled(bool value);
    void setStartupName(const QString& value);
    void setStartupNameColorHex(const QString& value);
    void setStartupMessage(const QString& value);
    void setShowDockIcon(bool value);
    void setShowStatusBarIcon(bool value);
    // resetToDefaults leaves this one untouched, so clearing onboarding needs an explicit call to
    // this setter.
    void setHasCompletedOnboarding(bool value);
    void setTalkEndpointURL(const QString& value);
    void setApiPort(qint64 value);
    void setHardDismiss(bool value);
    void setAllowCLIExecution(bool value);
    // Takes the whole list; to add one prefix, read cliTrustedPrefixes, append to the copy and set
    // the result, which notifies and persists once.
    void setCliTrustedPrefixes(const QStringList& value);
    void setDatasetLogging(bool value);
    void setSessionMaxMessages(qint64 value);
    void setSessionMaxAgeDays(qint64 value);
    void setTicTacToeDifficulty(TicTacToeDifficulty value);
    void setTestName(const QString& value);
    void setTestNameColorHex(const QString& value);
    void setTestMessage(const QString& value);

signals:
    // Signals carry no value, and listeners read the getter. Because notification comes before the
    // write, a slot that reads the settings file instead of the getter can still find the previous
    // value.
    void appearanceDurationChanged();
    void bgColorHexChanged();
    void borderColorHexChanged();
    void textColorHexChanged();
    void notchOffsetChanged();
    void horizontalOffsetChanged();
    void notchVisualWidthChanged();
    void cornerRadiusChanged();
    void borderWidthChanged();
    void textSpeedChanged();
    void smallModeChanged();
    void suppressOnMicActiveChanged();
    void suppressOnCameraActiveChanged();
    void startupEnabledChanged();
    void startupNameChanged();
    void startupNameColorHexChanged();
    void startupMessageChanged();
    void showDockIconChanged();
    void showStatusBarIconChanged();
    void hasCompletedOnboardingChanged();
    void talkEndpointURLChanged();
    void apiPortChanged();
    void hardDismissChanged();
    void allowCLIExecutionChanged();
    void cliTrustedPrefixesChanged();
    void datasetLoggingChanged();
    void sessionMaxMessagesChanged();
    void sessionMaxAgeDaysChanged();
    void ticTacToeDifficultyChanged();
    void testNameChanged();
    void testNameColorHexChanged();
    void testMessageChanged();

private:
    // Each loadX helper takes a property name and the code default to return when the file holds
    // nothing for it, which is how an unwritten setting reads as its default.
    void load();
    double loadNumber(const char* property, double fallback) const;
    bool loadBool(const char* property, bool fallback) const;
    qint64 loadInteger(const char* property, qint64 fallback) const;
    QString loadString(const char* property, const QString& fallback) const;
    QStringList loadStringList(const char* property, const QStringList& fallback) const;

    // One body serves every setter: changed points at the matching no-argument signal, and stored
    // is the form handed to QSettings, kept apart from value so the persisted representation need
    // not be the field's type T.
    template <typename T>
    void assign(T& field, const T& value, void (AppSettings::*changed)(), const char* property, const QVariant& stored);

    // Declared before saved_ and the setting fields, so it is constructed first and destroyed
    // last, because members are built in declaration order and torn down in reverse.
    QSettings store_;
    PendingSave saved_;

    // No field has an in-class initialiser, so each must be given its value during construction,
    // and the fields are initialised in this declaration order.
    double appearanceDuration_;
    QString bgColorHex_;
    QString borderColorHex_;
    QString textColorHex_;
    double notchOffset_;
    double horizontalOffset_;
    double notchVisualWidth_;
    double cornerRadius_;
    double borderWidth_;
    double textSpeed_;
    // Read by cardScale, so changing it also changes every card's size factor.
    bool smallMode_;
    bool suppressOnMicActive_;
    bool suppressOnCameraActive_;
    bool startupEnabled_;
    QString startupName_;
    QString startupNameColorHex_;
    QString startupMessage_;
    bool showDockIcon_;
    bool showStatusBarIcon_;
    bool hasCompletedOnboarding_;
    QString talkEndpointURL_;
    qint64 apiPort_;
    bool hardDismiss_;
    bool allowCLIExecution_;
    QStringList cliTrustedPrefixes_;
    bool datasetLogging_;
    qint64 sessionMaxMessages_;
    qint64 sessionMaxAgeDays_;
    TicTacToeDifficulty ticTacToeDifficulty_;
    QString testName_;
    QString testNameColorHex_;
    QString testMessage_;
};
