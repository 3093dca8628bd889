// viewer_gallery <output folder>: the settings window's Logs, History and
// Usage tabs filled with sample data, each saved as a PNG to look at.
#include "characters/character_store.h"
#include "platform/pixel_font.h"
#include "state/app_settings.h"
#include "state/log_store.h"
#include "support/png_bytes.h"
#include "support/temp_home.h"
#include "ui/settings/settings_view.h"
#include "ui/viewers/viewer_fixtures.h"
#include "ui/viewers/viewer_tabs.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <cstdio>

using nlohmann::json;

namespace {

// Parent folders are created first. A file that cannot be opened is skipped without a message.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// Entries of every level go into the shared store. They include a message long enough to wrap and
// one with markup in its text.
void fillLog() {
    using Level = LogEntry::Level;
    LogStore* log = LogStore::shared();
    log->append(Level::info, "App", "Zuv Zeviv UI started; local API on 127.0.0.1:47037");
    log->append(Level::debug, "Trigger", "Zuv: next random trigger in 14 min");
    log->append(Level::info, "Agent", "Zuv is thinking (trigger: random check-in)");
    log->append(Level::warning, "Trigger", "Skipped Mika's trigger: the microphone is in use");
    log->append(Level::error, "API",
                "Model call failed: HTTP 529 overloaded. The request will be retried after a short pause, and a "
                "second failure ends the think cycle without a card; this long message wraps onto more lines than "
                "the row shows.");
    log->append(Level::info, "Conversation", "Zuv and Mika talk about <b>the weather</b>");
    log->append(Level::info, "Game", "Tic-tac-toe finished: you won");
}

// Seven entries go out four hours apart, starting 25 hours ago. faceName is set only where one is
// given, and no image is written for "missing-face". The accent colour is chosen by sender name.
void writeHistory(const QString& home) {
    json entries = json::array();
    const QDateTime start = QDateTime::currentDateTime().addDays(-1).addSecs(-3600);
    const QList<std::tuple<const char*, const char*, const char*, const char*>> lines = {
        {"Zuv", "characterMessage", "happy", "Good morning! The build passed overnight."},
        {"You", "userMessage", nullptr, "Nice. Anything else?"},
        {"Zuv", "characterMessage", "thinking", "Three new issues were filed; one looks urgent."},
        {"Mika", "characterMessage", "wave", "Hi! Don't forget the 10:30 meeting."},
        {"System", "system", nullptr, "Conversation between Zuv and Mika ended"},
        {"You", "userMessage", nullptr, "Thanks both. Remind me again at noon."},
        {"Zuv", "characterMessage", "missing-face", "Will do. <b>This stays plain text</b> & so does this."},
    };
    for (int i = 0; i < lines.size(); ++i) {
        const auto& [sender, type, face, message] = lines[i];
        json object = {{"id", QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()},
                       {"date", start.addSecs(i * 4 * 3600)},
                       {"senderName", sender},
                       {"accentColorHex", QString(sender) == "Mika"  ? "#FF7FB0"
                                          : QString(sender) == "You" ? "#FFFFFF"
                                                                     : "#7FD6FF"},
                       {"message", message},
                       {"type", type}};
        if (face)
            object["faceName"] = face;
        entries.push_back(object);
    }
    writeDataFile(home, "history.json", entries);
}

// day = (i*7) mod 45 spreads the records over 45 days. Days where day mod 6 is 4 are skipped,
// which leaves gaps in the chart. For example, i=4 gives day 28 and is skipped. Every fourth
// record goes to one character, then every ninth to another. The provider and model both follow i
// mod 3, so index 2 pairs "Local" with "local-llama".
void writeUsage(const QString& home) {
    json records = json::array();
    const QDateTime now = QDateTime::currentDateTime();
    const QStringList models = {"claude-sonnet-4-20250514", "gpt-4o", "local-llama"};
    for (int i = 0; i < 4000; ++i) {
        const int day = (i * 7) % 45;
        if (day % 6 == 4)
            continue;
        json record = {{"characterName", i % 4 == 0   ? "Mika"
                                         : i % 9 == 0 ? "Ari"
                                                      : "Zuv"},
                       {"provider", i % 3 == 2 ? "Local" : "Anthropic"},
                       {"model", models[i % 3]},
                       {"inputTokens", 800 + (i * 37) % 1500},
                       {"outputTokens", 100 + (i * 13) % 400},
                       {"timestamp", now.addSecs(-qint64(day) * 86400 - (i % 20) * 60)}};
        records.push_back(record);
    }
    writeDataFile(home, "usage.json", records);
}

// The 400 ms wait lets the tab build and lay out its viewer before the whole window is grabbed.
void save(SettingsView& view, SettingsTab tab, const QString& path) {
    view.setSelectedTab(tab);
    QTest::qWait(400);
    if (!view.window()->grab().save(path))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Without an output folder, the program prints its usage and exits with 2.
    if (argc < 2) {
        std::fprintf(stderr, "usage: viewer_gallery <output folder>\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    PixelFont::registerFont(PixelFont::defaultFontDirectories()
                            << qEnvironmentVariable("ZUV_BUILD_DIR") + "/resources/fonts");
    // Everything is written into the temporary home before the stores and the view are created, so
    // they read this sample data.
    TempHome home;
    const QString characters = home.filePath(".zuvapp/characters/");
    writeFile(characters + "Zuv/faces/happy.png", pngBytes(QColor("#7FD6FF"), 16));
    writeFile(characters + "Zuv/faces/thinking.png", pngBytes(QColor("#FFD60A"), 16));
    writeFile(characters + "Zuv/accent.txt", "#7FD6FF");
    // The "wave" face is written as bytes that are not an image.
    writeFile(characters + "Mika/faces/wave.png", "undecodable");
    writeFile(characters + "Mika/accent.txt", "#FF7FB0");
    writeHistory(home.path());
    writeUsage(home.path());
    fillLog();

    CharacterStore characterStore;
    AppSettings settings;
    SettingsView view(&settings, nullptr, nullptr, [] {});
    ViewerTabs::install(view, &characterStore);
    view.resize(840, 700);
    view.show();
    save(view, SettingsTab::logs, out + "/logs.png");
    save(view, SettingsTab::history, out + "/history.png");
    save(view, SettingsTab::usage, out + "/usage.png");
    // The extra picture scrolled to the bottom is only saved when the usage tab has its
    // "usageScroll" area.
    if (auto* scroll = view.tabContent(SettingsTab::usage)->findChild<QScrollArea*>("usageScroll")) {
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        save(view, SettingsTab::usage, out + "/usage-bottom.png");
    }
    return 0;
}
