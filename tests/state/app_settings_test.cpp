#include "state/app_settings.h"

#include "support/blocked_folder.h"
#include "support/log_capture.h"
#include "support/save_recovery.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>

namespace {

QString readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

void writeFile(const QString& path, const QString& contents) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents.toUtf8());
}

QStringList overlayLines(const QString& contents) {
    QStringList lines;
    for (const QString& line : contents.split(u'\n')) {
        if (line.startsWith(u"overlay."))
            lines << line;
    }
    return lines;
}

class AppSettingsTest : public ::testing::Test {
protected:
    // QSettings keeps a parsed file for the whole process; a copy under a new
    // home is read from its text, as the next launch reads it.
    void restart() {
        const QString contents = readFile(AppSettings::filePath());
        nextLaunch.emplace();
        writeFile(AppSettings::filePath(), contents);
    }

    TempHome home;
    std::optional<TempHome> nextLaunch;
};

TEST_F(AppSettingsTest, FileLivesUnderTheConfigHome) {
    EXPECT_EQ(AppSettings::filePath(), home.filePath(".config/zuv-notch-ui/zuv-notch-ui.conf"));
}

TEST_F(AppSettingsTest, FirstLaunchHasEveryDefaultAndWritesNothing) {
    AppSettings settings;
    const struct {
        const char* property;
        QVariant expected;
    } defaults[] = {
        {"appearanceDuration", 6.0},
        {"bgColorHex", "#000000"},
        {"borderColorHex", "#3A3A3A"},
        {"textColorHex", "#E8E8E8"},
        {"notchOffset", 38.0},
        {"horizontalOffset", 0.0},
        {"notchVisualWidth", 185.0},
        {"cornerRadius", 20.0},
        {"borderWidth", 1.5},
        {"textSpeed", 28.0},
        {"smallMode", false},
        {"suppressOnMicActive", true},
        {"suppressOnCameraActive", true},
        {"startupEnabled", true},
        {"startupName", "Zuv"},
        {"startupNameColorHex", "#7FD6FF"},
        {"startupMessage", "Systems online.\nAwaiting orders."},
        {"showDockIcon", true},
        {"showStatusBarIcon", true},
        {"hasCompletedOnboarding", false},
        {"talkEndpointURL", "http://127.0.0.1:8787/talk"},
        {"apiPort", qint64(47037)},
        {"hardDismiss", false},
        {"allowCLIExecution", false},
        {"cliTrustedPrefixes", QStringList()},
        {"datasetLogging", false},
        {"sessionMaxMessages", qint64(50)},
        {"sessionMaxAgeDays", qint64(5)},
        {"testName", "Zuv"},
        {"testNameColorHex", "#7FD6FF"},
        {"testMessage", "Hi dolmo!\nHow are you?"},
    };
    for (const auto& d : defaults) {
        SCOPED_TRACE(d.property);
        EXPECT_EQ(settings.property(d.property), d.expected);
    }
    EXPECT_EQ(settings.ticTacToeDifficulty(), TicTacToeDifficulty::hard);
    EXPECT_FALSE(QFile::exists(AppSettings::filePath()));
}

TEST_F(AppSettingsTest, AssignmentNotifiesThenWritesAtOnceEvenWhenUnchanged) {
    AppSettings settings;
    QStringList fileSeenByObserver;
    QObject::connect(&settings, &AppSettings::smallModeChanged,
                     [&] { fileSeenByObserver << readFile(AppSettings::filePath()); });

    settings.setSmallMode(true);
    const QString contents = readFile(AppSettings::filePath());
    EXPECT_TRUE(contents.startsWith(u"[General]\n"));
    EXPECT_EQ(overlayLines(contents), QStringList{"overlay.smallMode=true"});
    EXPECT_EQ(fileSeenByObserver, QStringList{QString()});

    QFile::remove(AppSettings::filePath());
    settings.setSmallMode(true);
    EXPECT_EQ(overlayLines(readFile(AppSettings::filePath())), QStringList{"overlay.smallMode=true"});
    EXPECT_EQ(fileSeenByObserver.size(), 2);
}

TEST_F(AppSettingsTest, EveryKindOfValueSurvivesARestart) {
    {
        AppSettings settings;
        settings.setAppearanceDuration(0.1);
        settings.setStartupMessage("Line one.\nLine, two; #3 = \"quoted\"");
        settings.setStartupName("");
        settings.setShowDockIcon(false);
        settings.setApiPort(50123);
        settings.setCliTrustedPrefixes({"git status"});
        settings.setTestMessage("@Invalid()");
        settings.setTicTacToeDifficulty(TicTacToeDifficulty::easy);
    }
    const QStringList lines = overlayLines(readFile(AppSettings::filePath()));
    EXPECT_TRUE(lines.contains("overlay.apiPort=50123"));
    EXPECT_TRUE(lines.contains("overlay.ticTacToeDifficulty=easy"));
    EXPECT_TRUE(lines.contains("overlay.showDockIcon=false"));

    restart();
    AppSettings reloaded;
    EXPECT_EQ(reloaded.appearanceDuration(), 0.1);
    EXPECT_EQ(reloaded.startupMessage(), "Line one.\nLine, two; #3 = \"quoted\"");
    EXPECT_EQ(reloaded.startupName(), "");
    EXPECT_FALSE(reloaded.showDockIcon());
    EXPECT_EQ(reloaded.apiPort(), 50123);
    EXPECT_EQ(reloaded.cliTrustedPrefixes(), QStringList{"git status"});
    EXPECT_EQ(reloaded.testMessage(), "@Invalid()");
    EXPECT_EQ(reloaded.ticTacToeDifficulty(), TicTacToeDifficulty::easy);
}

TEST_F(AppSettingsTest, TrustedPrefixListsOfAnyLengthSurviveARestart) {
    const QList<QStringList> lists = {{}, {"ls"}, {"ls -la", "git log, --oneline"}, {"a", "", "c"}};
    for (const QStringList& list : lists) {
        SCOPED_TRACE(list.join('|').toStdString());
        AppSettings().setCliTrustedPrefixes(list);
        restart();
        EXPECT_EQ(AppSettings().cliTrustedPrefixes(), list);
    }
}

TEST_F(AppSettingsTest, StoredValuesAreCorrectedInMemoryOnly) {
    const struct {
        const char* line;
        const char* property;
        QVariant expected;
    } cases[] = {
        {"overlay.apiPort=0", "apiPort", qint64(47037)},
        {"overlay.apiPort=not a number", "apiPort", qint64(47037)},
        {"overlay.apiPort=-3", "apiPort", qint64(-3)},
        {"overlay.sessionMaxMessages=0", "sessionMaxMessages", qint64(50)},
        {"overlay.sessionMaxMessages=-3", "sessionMaxMessages", qint64(50)},
        {"overlay.sessionMaxMessages=7", "sessionMaxMessages", qint64(7)},
        {"overlay.sessionMaxAgeDays=0", "sessionMaxAgeDays", qint64(5)},
        {"overlay.startupName=", "startupName", ""},
        {"overlay.startupName=\"a, b\"", "startupName", "a, b"},
        {"overlay.startupName=a, b", "startupName", "Zuv"},
        {"overlay.appearanceDuration=-2", "appearanceDuration", -2.0},
        {"overlay.smallMode=true", "smallMode", true},
        {"overlay.suppressOnMicActive=false", "suppressOnMicActive", false},
        {"overlay.suppressOnMicActive=0", "suppressOnMicActive", false},
        {"overlay.hardDismiss=1", "hardDismiss", true},
        {"overlay.cliTrustedPrefixes=git status", "cliTrustedPrefixes", QStringList{"git status"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        TempHome caseHome;
        const QString contents = QStringLiteral("[General]\n%1\n").arg(c.line);
        writeFile(AppSettings::filePath(), contents);
        AppSettings settings;
        EXPECT_EQ(settings.property(c.property), c.expected);
        EXPECT_EQ(readFile(AppSettings::filePath()), contents);
    }
}

TEST_F(AppSettingsTest, DifficultyMatchesItsRawValueExactly) {
    const struct {
        const char* stored;
        TicTacToeDifficulty expected;
    } cases[] = {
        {"easy", TicTacToeDifficulty::easy},       {"medium", TicTacToeDifficulty::medium},
        {"hard", TicTacToeDifficulty::hard},       {"Medium", TicTacToeDifficulty::hard},
        {"impossible", TicTacToeDifficulty::hard},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        TempHome caseHome;
        writeFile(AppSettings::filePath(), QStringLiteral("[General]\noverlay.ticTacToeDifficulty=%1\n").arg(c.stored));
        EXPECT_EQ(AppSettings().ticTacToeDifficulty(), c.expected);
    }
}

TEST_F(AppSettingsTest, ResetRestoresDefaultsButKeepsOnboarding) {
    AppSettings settings;
    settings.setHasCompletedOnboarding(true);
    settings.setApiPort(1234);
    settings.setCliTrustedPrefixes({"ls"});
    settings.setBgColorHex("#112233");
    settings.setSmallMode(true);
    QSignalSpy onboardingChanged(&settings, &AppSettings::hasCompletedOnboardingChanged);

    settings.resetToDefaults();

    EXPECT_EQ(settings.apiPort(), 47037);
    EXPECT_TRUE(settings.cliTrustedPrefixes().isEmpty());
    EXPECT_EQ(settings.bgColorHex(), "#000000");
    EXPECT_TRUE(settings.hasCompletedOnboarding());
    EXPECT_EQ(onboardingChanged.count(), 0);

    const QStringList lines = overlayLines(readFile(AppSettings::filePath()));
    EXPECT_EQ(lines.size(), 32);
    EXPECT_TRUE(lines.contains("overlay.apiPort=47037"));
    EXPECT_TRUE(lines.contains("overlay.hasCompletedOnboarding=true"));
    EXPECT_TRUE(lines.contains("overlay.smallMode=false"));

    restart();
    AppSettings reloaded;
    EXPECT_TRUE(reloaded.cliTrustedPrefixes().isEmpty());
    EXPECT_EQ(reloaded.apiPort(), 47037);
    EXPECT_TRUE(reloaded.hasCompletedOnboarding());
}

class SettingsAfterAFailedWrite : public AppSettingsTest, public ::testing::WithParamInterface<SaveRecovery> {};

// QSettings itself says nothing when it cannot write its file and keeps the
// values only in memory.
TEST_P(SettingsAfterAFailedWrite, ValuesReachTheFileOnceItTakesWrites) {
    AppSettings settings;
    LogCapture log;
    BlockedFolder blocked(QFileInfo(AppSettings::filePath()).path());
    settings.setTextSpeed(40);
    settings.setSmallMode(true);
    // QSettings tries once more by itself when the event loop next turns; the
    // disk is still full then.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(log.errors("AppSettings").join('\n').toStdString(),
              ("Failed to save settings: could not write " + AppSettings::filePath()).toStdString());

    blocked.release();
    const auto written = [] {
        const QStringList lines = overlayLines(readFile(AppSettings::filePath()));
        return lines.contains("overlay.textSpeed=40") && lines.contains("overlay.smallMode=true");
    };
    EXPECT_TRUE(recoverSave(GetParam(), written)) << readFile(AppSettings::filePath()).toStdString();
    EXPECT_TRUE(log.infos("AppSettings").contains("Saved settings again after 2 failed tries"))
        << log.infos("AppSettings").join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Recoveries, SettingsAfterAFailedWrite,
                         ::testing::Values(SaveRecovery::retry, SaveRecovery::quit),
                         [](const auto& info) { return saveRecoveryName(info.param); });

}  // namespace
