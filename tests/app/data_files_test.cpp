/*
 * Checks that every reader of an app data file turns away a FIFO, a link to /dev/zero and an
 * oversized file instead of blocking or filling memory. Each row pairs where the file lies in a
 * temporary home with a lambda that runs its reader once. The lambda then checks for the reader's
 * fallback content and its own logged error. The single test loops over every hostile kind and
 * every row, each time with a fresh home, the Zuv folder made, the row's path resolved and the
 * hostile file placed before logging is captured. It then expects the reader's fallback and a
 * "Refused to read <path>" warning in the DataFile category.
 */
#include "agent/character_session.h"
#include "agent/prompt_sections.h"
#include "characters/character.h"
#include "characters/history_store.h"
#include "llm/character_llm_config.h"
#include "llm/provider_store.h"
#include "llm/usage_tracker.h"
#include "state/app_settings.h"
#include "state/color.h"
#include "support/hostile_file.h"
#include "support/log_capture.h"
#include "support/temp_home.h"
#include "triggers/character_trigger_config.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// Resolves a path under .zuvapp in the given temporary home, e.g. "usage.json" becomes
// <home>/.zuvapp/usage.json, so every row reads from the home built for its own case.
QString dataPath(const TempHome& home, const QString& relative) {
    return home.filePath(QStringLiteral(".zuvapp/") + relative);
}

// Zuv's character folder; the test creates it before each row so character-level files have a
// parent directory to be placed in.
QString zuvFolder(const TempHome& home) {
    return dataPath(home, QStringLiteral("characters/Zuv"));
}

// True when any error line logged in the category begins with the given text; a prefix match lets
// the reader append detail after it, and an empty error list gives false.
bool logged(const LogCapture& log, const QString& category, const QString& start) {
    const QStringList errors = log.errors(category);
    return std::any_of(errors.cbegin(), errors.cend(),
                       [&start](const QString& line) { return line.startsWith(start); });
}

// One data file the app reads: where it lies in the home, and its reader run
// once, telling whether the reader took the file as unreadable (logged, and
// defaults in place of its content).
struct DataFileRow {
    // Shown in the SCOPED_TRACE so a failure names the row and the hostile kind.
    const char* name;
    // Called once per case, before the hostile file is made; it may also prepare directories, as
    // the linked-folder row does.
    std::function<QString(const TempHome&)> path;
    // Builds its reader inside the call, so the reader opens the file only after the hostile file
    // is in place.
    std::function<bool(const TempHome&, const LogCapture&)> readAsUnreadable;
};

QString inData(const TempHome& home, const char* relative) {
    return dataPath(home, QString::fromUtf8(relative));
}

// One row per data file; the settings row is last and checks the file's absence rather than a log
// line.
const DataFileRow rows[] = {
    {"providers.json", [](const TempHome& home) { return inData(home, "providers.json"); },
     [](const TempHome&, const LogCapture& log) {
         const ProviderStore store;
         // The fallback store is expected to hold exactly one provider, not zero, alongside the
         // load error.
         return store.providers().size() == 1 && logged(log, "LLMProvider", "Failed to load providers");
     }},
    {"usage.json", [](const TempHome& home) { return inData(home, "usage.json"); },
     [](const TempHome&, const LogCapture& log) {
         const UsageTracker tracker;
         // Usage records fall back to empty.
         return tracker.records().isEmpty() && logged(log, "UsageTracker", "Failed to load usage data");
     }},
    {"model_pricing.json", [](const TempHome& home) { return inData(home, "model_pricing.json"); },
     [](const TempHome&, const LogCapture& log) {
         const UsageTracker tracker;
         // Pricing falls back to the built-in default table rather than to empty.
         return tracker.modelPricing() == UsageTracker::defaultPricing() &&
                logged(log, "UsageTracker", "Failed to load model pricing");
     }},
    {"history.json", [](const TempHome& home) { return inData(home, "history.json"); },
     [](const TempHome& home, const LogCapture& log) {
         // The history store is given its path explicitly, so it is built from the same path the
         // hostile file was placed at.
         const HistoryStore store(inData(home, "history.json"));
         return store.entries().isEmpty() && logged(log, "HistoryStore", "Failed to load history from disk");
     }},
    {"session", [](const TempHome& home) { return inData(home, "sessions/Zuv.json"); },
     [](const TempHome&, const LogCapture& log) {
         CharacterSession session(QStringLiteral("Zuv"));
         // The session reads its file only in load(), so the constructor alone would not exercise
         // the refusal.
         session.load();
         return session.messages().isEmpty() && logged(log, "CharacterSession", "Failed to load session for Zuv");
     }},
    {"context.md", [](const TempHome& home) { return inData(home, "context.md"); },
     [](const TempHome&, const LogCapture& log) {
         // The expected message names the path in its ~/.zuvapp form, not the resolved home path.
         return !loadUserContext() && logged(log, "AgentBrain", "Failed to read ~/.zuvapp/context.md");
     }},
    {"personality.md", [](const TempHome& home) { return zuvFolder(home) + "/personality.md"; },
     [](const TempHome& home, const LogCapture& log) {
         return Character::load(zuvFolder(home))->personality().isEmpty() &&
                logged(log, "Character", "Failed to read personality.md for Zuv");
     }},
    {"accent.txt", [](const TempHome& home) { return zuvFolder(home) + "/accent.txt"; },
     [](const TempHome& home, const LogCapture& log) {
         // A refused accent falls back to the default colour rather than to an empty string.
         return Character::load(zuvFolder(home))->accentHex() == Color::defaultAccentHex &&
                logged(log, "Character", "Failed to read accent.txt for Zuv");
     }},
    {"memories.md", [](const TempHome& home) { return zuvFolder(home) + "/memories.md"; },
     [](const TempHome& home, const LogCapture& log) {
         return Character::load(zuvFolder(home))->memories().isEmpty() &&
                logged(log, "Character", "Failed to read memories.md for Zuv");
     }},
    {"face", [](const TempHome& home) { return zuvFolder(home) + "/faces/happy.png"; },
     [](const TempHome& home, const LogCapture& log) {
         // happy.png is the only face file, so refusing it leaves the face set empty.
         return Character::load(zuvFolder(home))->faces().empty() &&
                logged(log, "Character", "Failed to load face image 'happy' for Zuv");
     }},
    {"llm.json", [](const TempHome& home) { return zuvFolder(home) + "/llm.json"; },
     [](const TempHome& home, const LogCapture& log) {
         // Falls back to a default-constructed config.
         return CharacterLLMConfig::load(zuvFolder(home)) == CharacterLLMConfig() &&
                logged(log, "LLMProvider", "Failed to load llm.json from Zuv");
     }},
    {"triggers.json", [](const TempHome& home) { return zuvFolder(home) + "/triggers.json"; },
     [](const TempHome& home, const LogCapture& log) {
         // Falls back to defaultConfig(), which the comparison treats as distinct from a
         // default-constructed config.
         return CharacterTriggerConfig::load(zuvFolder(home)) == CharacterTriggerConfig::defaultConfig() &&
                logged(log, "TriggerEngine", "Failed to parse triggers.json in Zuv");
     }},
    // Linked character folders are loaded like any other.
    {"personality.md in a linked character folder",
     [](const TempHome& home) {
         const QString elsewhere = home.filePath(QStringLiteral("elsewhere/Bea"));
         QDir().mkpath(elsewhere);
         QDir().mkpath(dataPath(home, QStringLiteral("characters")));
         // The character folder is a symlink to a directory outside the data tree; the returned
         // path goes through the link, so the hostile file lands in elsewhere/Bea and the refusal
         // must name the linked path.
         QFile::link(elsewhere, dataPath(home, QStringLiteral("characters/Bea")));
         return dataPath(home, QStringLiteral("characters/Bea/personality.md"));
     },
     [](const TempHome& home, const LogCapture& log) {
         return Character::load(dataPath(home, QStringLiteral("characters/Bea")))->personality().isEmpty() &&
                logged(log, "Character", "Failed to read personality.md for Bea");
     }},
    // QSettings reads the file by itself, so a refused one is moved out of
    // its way before it opens it.
    {"settings file", [](const TempHome&) { return AppSettings::filePath(); },
     [](const TempHome&, const LogCapture&) {
         const AppSettings settings;
         // This lambda ignores the log; a refused settings file shows as the default port and as
         // nothing left at the settings path.
         return settings.apiPort() == AppSettings::defaultApiPort && !QFileInfo::exists(AppSettings::filePath());
     }},
};

}  // namespace

// Each data file the app reads, as a FIFO (which would never answer), a link
// to /dev/zero (which would never end) and a file past any real size: its
// reader refuses it without blocking or filling memory, logs why, and goes on
// as with any unreadable file.
TEST(DataFiles, EveryReaderRefusesFifosDevicesAndOversizedFiles) {
    // Each of the three hostile kinds is run against every row.
    for (const HostileFile kind : {HostileFile::fifo, HostileFile::linkToZero, HostileFile::oversized}) {
        for (const DataFileRow& row : rows) {
            SCOPED_TRACE(row.name + (" as " + hostileFileName(kind)));
            // A fresh home per case keeps a FIFO or link from one case out of the next.
            TempHome home;
            ASSERT_TRUE(QDir().mkpath(zuvFolder(home)));
            const QString path = row.path(home);
            makeHostileFile(kind, path);
            // Capture starts after setup, so only messages from the reader run below are examined.
            LogCapture log;

            EXPECT_TRUE(row.readAsUnreadable(home, log));

            // The refusal itself is checked apart from each reader's own failure line, as a
            // warning in the DataFile category.
            const QStringList refusals = log.messages(QtWarningMsg, QStringLiteral("DataFile"));
            EXPECT_TRUE(std::any_of(refusals.cbegin(), refusals.cend(), [&path](const QString& line) {
                // The full path must follow the prefix; for the linked row that is the path
                // through the link.
                return line.startsWith(QStringLiteral("Refused to read ") + path);
            })) << refusals.join('\n').toStdString();
        }
    }
}
