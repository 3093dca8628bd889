/*
 * Keeps the overlay's settings in memory and in an INI file under the user's config directory. The
 * constructor opens the file through DataFile::clearRefused and reads every value once with
 * load(), after which the values live in the member fields. Each setter goes through assign(),
 * which updates the field, emits the matching change signal, writes the key and asks PendingSave
 * to sync the file. The loaders turn the untyped INI text back into numbers, Booleans, strings and
 * lists, falling back to the defaults below when a key is missing or unreadable.
 */
#include "state/app_settings.h"

#include "core/data_file.h"
#include "core/settings_file.h"
#include "state/color.h"

#include <QDir>
#include <QLoggingCategory>

// The category handed to PendingSave for its messages about this file.
Q_LOGGING_CATEGORY(lcAppSettings, "com.zuv-notch-ui.AppSettings")

namespace {

namespace Defaults {
// These values are used when a key is missing and by resetToDefaults(). apiPort and
// cliTrustedPrefixes take their defaults from the class instead.
constexpr double appearanceDuration = 6.0;
const QString bgColorHex = Color::defaultBackgroundHex;
const QString borderColorHex = Color::defaultBorderHex;
const QString textColorHex = Color::defaultTextHex;
constexpr double notchOffset = 38.0;
constexpr double horizontalOffset = 0.0;
constexpr double notchVisualWidth = 185.0;
constexpr double cornerRadius = 20.0;
constexpr double borderWidth = 1.5;
constexpr double textSpeed = 28.0;
constexpr bool smallMode = false;
constexpr bool suppressOnMicActive = true;
constexpr bool suppressOnCameraActive = true;
constexpr bool startupEnabled = true;
const QString startupName = QStringLiteral("Zuv");
const QString startupNameColorHex = Color::defaultAccentHex;
const QString startupMessage = QStringLiteral("Systems online.\nAwaiting orders.");
constexpr bool showDockIcon = true;
constexpr bool showStatusBarIcon = true;
constexpr bool hasCompletedOnboarding = false;
const QString talkEndpointURL = QStringLiteral("http://127.0.0.1:8787/talk");
constexpr bool hardDismiss = false;
constexpr bool allowCLIExecution = false;
constexpr bool datasetLogging = false;
constexpr qint64 sessionMaxMessages = 50;
constexpr qint64 sessionMaxAgeDays = 5;
// load() first falls back to the text "hard". It uses this value only when the stored or fallback
// text is not a known difficulty.
constexpr TicTacToeDifficulty ticTacToeDifficulty = TicTacToeDifficulty::hard;
const QString testName = QStringLiteral("Zuv");
const QString testNameColorHex = Color::defaultAccentHex;
const QString testMessage = QStringLiteral("Hi dolmo!\nHow are you?");
}  // namespace Defaults

// Far above any real settings file; a larger one is moved aside unread.
constexpr qint64 maxFileBytes = 16LL * 1024 * 1024;

// Every property lives under the "overlay." prefix: key("apiPort") gives "overlay.apiPort".
QString key(const char* property) {
    return QStringLiteral("overlay.") + QLatin1String(property);
}

// Follows the XDG base directory rule: XDG_CONFIG_HOME counts only when it is absolute, otherwise
// $HOME/.config is used.
QString configHome() {
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return xdg;
    return QDir(qEnvironmentVariable("HOME")).filePath(QStringLiteral(".config"));
}

// The INI file keeps no types: a Boolean comes back as the text it was
// written as, so read it the way a typed store reads a string.
bool textAsBool(const QVariant& value) {
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    // For example, "Yes " reads as true, as do "1" and "2.5". "0", "false", "on" and an empty text
    // read as false.
    const QString text = value.toString().trimmed().toLower();
    if (text == u"true" || text == u"yes")
        return true;
    bool isNumber = false;
    const double number = text.toDouble(&isNumber);
    return isNumber && number != 0;
}

// Integer text parses directly. Other numbers are cut toward zero, so "12.7" gives 12 and "-3.9"
// gives -3. Anything unreadable gives 0, which load() treats as out of range for the port and the
// session limits.
qint64 textAsInteger(const QVariant& value) {
    bool ok = false;
    const qint64 integer = value.toLongLong(&ok);
    if (ok)
        return integer;
    const double number = value.toDouble(&ok);
    return ok ? qint64(number) : 0;
}

}  // namespace

// load() runs here, so every field holds the file's value or its default before anything reads it.
AppSettings::AppSettings(QObject* parent)
    : QObject(parent),
      store_(DataFile::clearRefused(filePath(), maxFileBytes), QSettings::IniFormat),
      saved_(lcAppSettings, QStringLiteral("settings"),
             [this](QString* error) { return SettingsFile::sync(store_.fileName(), error); }) {
    load();
}

// With XDG_CONFIG_HOME unset and HOME=/home/u, this is
// /home/u/.config/zuv-notch-ui/zuv-notch-ui.conf.
QString AppSettings::filePath() {
    return QDir(configHome()).filePath(QStringLiteral("zuv-notch-ui/zuv-notch-ui.conf"));
}

// Reads every property in turn. Only apiPort and the two session limits get range checks
// afterwards.
void AppSettings::load() {
    appearanceDuration_ = loadNumber("appearanceDuration", Defaults::appearanceDuration);
    bgColorHex_ = loadString("bgColorHex", Defaults::bgColorHex);
    borderColorHex_ = loadString("borderColorHex", Defaults::borderColorHex);
    textColorHex_ = loadString("textColorHex", Defaults::textColorHex);
    notchOffset_ = loadNumber("notchOffset", Defaults::notchOffset);
    horizontalOffset_ = loadNumber("horizontalOffset", Defaults::horizontalOffset);
    notchVisualWidth_ = loadNumber("notchVisualWidth", Defaults::notchVisualWidth);
    cornerRadius_ = loadNumber("cornerRadius", Defaults::cornerRadius);
    borderWidth_ = loadNumber("borderWidth", Defaults::borderWidth);
    textSpeed_ = loadNumber("textSpeed", Defaults::textSpeed);
    smallMode_ = loadBool("smallMode", Defaults::smallMode);
    suppressOnMicActive_ = loadBool("suppressOnMicActive", Defaults::suppressOnMicActive);
    suppressOnCameraActive_ = loadBool("suppressOnCameraActive", Defaults::suppressOnCameraActive);
    startupEnabled_ = loadBool("startupEnabled", Defaults::startupEnabled);
    startupName_ = loadString("startupName", Defaults::startupName);
    startupNameColorHex_ = loadString("startupNameColorHex", Defaults::startupNameColorHex);
    startupMessage_ = loadString("startupMessage", Defaults::startupMessage);
    showDockIcon_ = loadBool("showDockIcon", Defaults::showDockIcon);
    showStatusBarIcon_ = loadBool("showStatusBarIcon", Defaults::showStatusBarIcon);
    hasCompletedOnboarding_ = loadBool("hasCompletedOnboarding", Defaults::hasCompletedOnboarding);
    talkEndpointURL_ = loadString("talkEndpointURL", Defaults::talkEndpointURL);
    apiPort_ = loadInteger("apiPort", defaultApiPort);
    // Unreadable text reads as 0 here too, so it also ends up as the default port.
    if (apiPort_ == 0)
        apiPort_ = defaultApiPort;
    hardDismiss_ = loadBool("hardDismiss", Defaults::hardDismiss);
    allowCLIExecution_ = loadBool("allowCLIExecution", Defaults::allowCLIExecution);
    cliTrustedPrefixes_ = loadStringList("cliTrustedPrefixes", defaultCLITrustedPrefixes);
    datasetLogging_ = loadBool("datasetLogging", Defaults::datasetLogging);
    sessionMaxMessages_ = loadInteger("sessionMaxMessages", Defaults::sessionMaxMessages);
    // Limits below one fall back, so "-3" and "abc" both give 50 messages.
    if (sessionMaxMessages_ < 1)
        sessionMaxMessages_ = Defaults::sessionMaxMessages;
    sessionMaxAgeDays_ = loadInteger("sessionMaxAgeDays", Defaults::sessionMaxAgeDays);
    if (sessionMaxAgeDays_ < 1)
        sessionMaxAgeDays_ = Defaults::sessionMaxAgeDays;
    const QString difficulty = loadString("ticTacToeDifficulty", QStringLiteral("hard"));
    ticTacToeDifficulty_ = ticTacToeDifficultyFromRawValue(difficulty).value_or(Defaults::ticTacToeDifficulty);
    testName_ = loadString("testName", Defaults::testName);
    testNameColorHex_ = loadString("testNameColorHex", Defaults::testNameColorHex);
    testMessage_ = loadString("testMessage", Defaults::testMessage);
}

// Only a missing key gives the fallback. A present key that is not numeric text converts to 0.
double AppSettings::loadNumber(const char* property, double fallback) const {
    const QVariant value = store_.value(key(property));
    return value.isValid() ? value.toDouble() : fallback;
}

bool AppSettings::loadBool(const char* property, bool fallback) const {
    const QVariant value = store_.value(key(property));
    return value.isValid() ? textAsBool(value) : fallback;
}

qint64 AppSettings::loadInteger(const char* property, qint64 fallback) const {
    const QVariant value = store_.value(key(property));
    return value.isValid() ? textAsInteger(value) : fallback;
}

// A value written as a list (text with unquoted commas) is not a string.
QString AppSettings::loadString(const char* property, const QString& fallback) const {
    // A missing key is an invalid QVariant, not a string, so it also yields the fallback.
    const QVariant value = store_.value(key(property));
    return value.typeId() == QMetaType::QString ? value.toString() : fallback;
}

// The INI form of a one-element list is that element as plain text, and an
// empty list reads back as no value at all.
QStringList AppSettings::loadStringList(const char* property, const QStringList& fallback) const {
    const QVariant value = store_.value(key(property));
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList();
    if (value.typeId() == QMetaType::QString)
        return {value.toString()};
    // Anything else, including a missing key or a stored empty list, gives the fallback list.
    return fallback;
}

// Shared by every setter. It sets the field before the emit, so slots reading the property already
// see the new value. It then writes `stored` and asks PendingSave to sync. It runs even when the
// value is unchanged, so every call emits and writes. `stored` differs from `value` only for the
// tic-tac-toe difficulty, which is kept as text.
template <typename T>
void AppSettings::assign(T& field, const T& value, void (AppSettings::*changed)(), const char* property,
                         const QVariant& stored) {
    field = value;
    emit(this->*changed)();
    store_.setValue(key(property), stored);
    saved_.save();
}

// Goes through the setters, so each property emits its signal and is written back.
// hasCompletedOnboarding is left as it is. The two icon flags are set directly rather than through
// AppPresence, and both defaults are true.
void AppSettings::resetToDefaults() {
    setAppearanceDuration(Defaults::appearanceDuration);
    setBgColorHex(Defaults::bgColorHex);
    setBorderColorHex(Defaults::borderColorHex);
    setTextColorHex(Defaults::textColorHex);
    setNotchOffset(Defaults::notchOffset);
    setHorizontalOffset(Defaults::horizontalOffset);
    setNotchVisualWidth(Defaults::notchVisualWidth);
    setCornerRadius(Defaults::cornerRadius);
    setBorderWidth(Defaults::borderWidth);
    setTextSpeed(Defaults::textSpeed);
    setSmallMode(Defaults::smallMode);
    setSuppressOnMicActive(Defaults::suppressOnMicActive);
    setSuppressOnCameraActive(Defaults::suppressOnCameraActive);
    setStartupEnabled(Defaults::startupEnabled);
    setStartupName(Defaults::startupName);
    setStartupNameColorHex(Defaults::startupNameColorHex);
    setStartupMessage(Defaults::startupMessage);
    setShowDockIcon(Defaults::showDockIcon);
    setShowStatusBarIcon(Defaults::showStatusBarIcon);
    setTalkEndpointURL(Defaults::talkEndpointURL);
    setApiPort(defaultApiPort);
    setTestName(Defaults::testName);
    setTestNameColorHex(Defaults::testNameColorHex);
    setTestMessage(Defaults::testMessage);
    setHardDismiss(Defaults::hardDismiss);
    setAllowCLIExecution(Defaults::allowCLIExecution);
    setCliTrustedPrefixes(defaultCLITrustedPrefixes);
    setDatasetLogging(Defaults::datasetLogging);
    setSessionMaxMessages(Defaults::sessionMaxMessages);
    setSessionMaxAgeDays(Defaults::sessionMaxAgeDays);
    setTicTacToeDifficulty(Defaults::ticTacToeDifficulty);
}

void AppSettings::setAppearanceDuration(double value) {
    assign(appearanceDuration_, value, &AppSettings::appearanceDurationChanged, "appearanceDuration", value);
}
void AppSettings::setBgColorHex(const QString& value) {
    assign(bgColorHex_, value, &AppSettings::bgColorHexChanged, "bgColorHex", value);
}
void AppSettings::setBorderColorHex(const QString& value) {
    assign(borderColorHex_, value, &AppSettings::borderColorHexChanged, "borderColorHex", value);
}
void AppSettings::setTextColorHex(const QString& value) {
    assign(textColorHex_, value, &AppSettings::textColorHexChanged, "textColorHex", value);
}
void AppSettings::setNotchOffset(double value) {
    assign(notchOffset_, value, &AppSettings::notchOffsetChanged, "notchOffset", value);
}
void AppSettings::setHorizontalOffset(double value) {
    assign(horizontalOffset_, value, &AppSettings::horizontalOffsetChanged, "horizontalOffset", value);
}
void AppSettings::setNotchVisualWidth(double value) {
    assign(notchVisualWidth_, value, &AppSettings::notchVisualWidthChanged, "notchVisualWidth", value);
}
void AppSettings::setCornerRadius(double value) {
    assign(cornerRadius_, value, &AppSettings::cornerRadiusChanged, "cornerRadius", value);
}
void AppSettings::setBorderWidth(double value) {
    assign(borderWidth_, value, &AppSettings::borderWidthChanged, "borderWidth", value);
}
void AppSettings::setTextSpeed(double value) {
    assign(textSpeed_, value, &AppSettings::textSpeedChanged, "textSpeed", value);
}
void AppSettings::setSmallMode(bool value) {
    assign(smallMode_, value, &AppSettings::smallModeChanged, "smallMode", value);
}
void AppSettings::setSuppressOnMicActive(bool value) {
    assign(suppressOnMicActive_, value, &AppSettings::suppressOnMicActiveChanged, "suppressOnMicActive", value);
}
void AppSettings::setSuppressOnCameraActive(bool value) {
    assign(suppressOnCameraActive_, value, &AppSettings::suppressOnCameraActiveChanged, "suppressOnCameraActive",
           value);
}
void AppSettings::setStartupEnabled(bool value) {
    assign(startupEnabled_, value, &AppSettings::startupEnabledChanged, "startupEnabled", value);
}
void AppSettings::setStartupName(const QString& value) {
    assign(startupName_, value, &AppSettings::startupNameChanged, "startupName", value);
}
void AppSettings::setStartupNameColorHex(const QString& value) {
    assign(startupNameColorHex_, value, &AppSettings::startupNameColorHexChanged, "startupNameColorHex", value);
}
void AppSettings::setStartupMessage(const QString& value) {
    assign(startupMessage_, value, &AppSettings::startupMessageChanged, "startupMessage", value);
}
// Sets only this flag. AppPresence is what keeps this flag and the tray icon from both being
// hidden.
void AppSettings::setShowDockIcon(bool value) {
    assign(showDockIcon_, value, &AppSettings::showDockIconChanged, "showDockIcon", value);
}
void AppSettings::setShowStatusBarIcon(bool value) {
    assign(showStatusBarIcon_, value, &AppSettings::showStatusBarIconChanged, "showStatusBarIcon", value);
}
void AppSettings::setHasCompletedOnboarding(bool value) {
    assign(hasCompletedOnboarding_, value, &AppSettings::hasCompletedOnboardingChanged, "hasCompletedOnboarding",
           value);
}
void AppSettings::setTalkEndpointURL(const QString& value) {
    assign(talkEndpointURL_, value, &AppSettings::talkEndpointURLChanged, "talkEndpointURL", value);
}
// The value is stored as given. A 0 saved here reads back as the default port on the next load().
void AppSettings::setApiPort(qint64 value) {
    assign(apiPort_, value, &AppSettings::apiPortChanged, "apiPort", value);
}
void AppSettings::setHardDismiss(bool value) {
    assign(hardDismiss_, value, &AppSettings::hardDismissChanged, "hardDismiss", value);
}
void AppSettings::setAllowCLIExecution(bool value) {
    assign(allowCLIExecution_, value, &AppSettings::allowCLIExecutionChanged, "allowCLIExecution", value);
}
// Setting an empty list here brings back the default prefixes on the next load().
void AppSettings::setCliTrustedPrefixes(const QStringList& value) {
    assign(cliTrustedPrefixes_, value, &AppSettings::cliTrustedPrefixesChanged, "cliTrustedPrefixes", value);
}
void AppSettings::setDatasetLogging(bool value) {
    assign(datasetLogging_, value, &AppSettings::datasetLoggingChanged, "datasetLogging", value);
}
// The value is stored as given. Values below one are replaced by the default only when load()
// reads them back.
void AppSettings::setSessionMaxMessages(qint64 value) {
    assign(sessionMaxMessages_, value, &AppSettings::sessionMaxMessagesChanged, "sessionMaxMessages", value);
}
void AppSettings::setSessionMaxAgeDays(qint64 value) {
    assign(sessionMaxAgeDays_, value, &AppSettings::sessionMaxAgeDaysChanged, "sessionMaxAgeDays", value);
}
// The file holds the difficulty as raw text, which load() converts back with
// ticTacToeDifficultyFromRawValue.
void AppSettings::setTicTacToeDifficulty(TicTacToeDifficulty value) {
    assign(ticTacToeDifficulty_, value, &AppSettings::ticTacToeDifficultyChanged, "ticTacToeDifficulty",
           ticTacToeDifficultyRawValue(value));
}
void AppSettings::setTestName(const QString& value) {
    assign(testName_, value, &AppSettings::testNameChanged, "testName", value);
}
void AppSettings::setTestNameColorHex(const QString& value) {
    assign(testNameColorHex_, value, &AppSettings::testNameColorHexChanged, "testNameColorHex", value);
}
void AppSettings::setTestMessage(const QString& value) {
    assign(testMessage_, value, &AppSettings::testMessageChanged, "testMessage", value);
}

#include "moc_app_settings.cpp"
