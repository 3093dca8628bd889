/*
 * Tests the message history viewer and the model behind it. Pure checks on HistoryThreadModel
 * cover character filtering with search and grouping into day headers. HistoryViewTest writes a
 * temporary home with character folders and a history file of 2500 entries. It then builds the
 * character store, the history store and the view in that order, and drives the view through its
 * filter menu, search field, clear button, list and avatars. Several tests record messages while
 * the store is at its cap, so the oldest entries drop out while rows are being watched.
 */
#include "ui/viewers/history_view.h"

#include "characters/character_store.h"
#include "characters/history_store.h"
#include "support/plain_file.h"
#include "support/png_bytes.h"
#include "support/temp_home.h"
#include "support/wait_until.h"
#include "ui/viewers/face_avatars.h"
#include "ui/viewers/filter_menu_button.h"
#include "ui/viewers/history_thread_model.h"
#include "ui/viewers/message_bubble.h"
#include "ui/viewers/viewer_fixtures.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using nlohmann::json;
using namespace std::chrono_literals;
using Type = HistoryEntry::EntryType;

namespace {

// Builds an entry with a fresh id and a fixed accent colour. The date defaults to now, and the
// face stays empty unless one is given.
HistoryEntry entry(const QString& sender, const QString& message, Type type = Type::characterMessage,
                   std::optional<QString> face = std::nullopt, QDateTime date = QDateTime::currentDateTime()) {
    return {QUuid::createUuid(), date, sender, QStringLiteral("#7FD6FF"), message, type, face};
}

QStringList messagesOf(const QList<HistoryEntry>& entries) {
    QStringList messages;
    for (const HistoryEntry& e : entries)
        messages.append(e.message);
    return messages;
}

TEST(HistoryThread, FilterAndSearch) {
    const QList<HistoryEntry> entries = {
        entry("Ari", "Hello World"),           entry("Mika", "bye now"), entry("You", "hi there", Type::userMessage),
        entry("System", "Note", Type::system), entry("Ari", "again"),    entry("ari", "lower-case sender"),
    };
    struct Case {
        std::optional<QString> filter;
        QString search;
        QStringList shown;
    };
    // The filter matches the sender case-sensitively ("ari" is dropped under "Ari") but always
    // keeps user and system entries, even under "Nobody". Search ignores case and matches the
    // sender as well as the message, so "mik" finds Mika's "bye now". A single space is not
    // trimmed, so it finds only messages that contain one.
    const QList<Case> cases = {
        {std::nullopt, "", {"Hello World", "bye now", "hi there", "Note", "again", "lower-case sender"}},
        {"Ari", "", {"Hello World", "hi there", "Note", "again"}},
        {std::nullopt, "HELLO", {"Hello World"}},
        {std::nullopt, "mik", {"bye now"}},
        {std::nullopt, "ARI", {"Hello World", "again", "lower-case sender"}},
        {std::nullopt, " ", {"Hello World", "bye now", "hi there", "lower-case sender"}},
        {"Ari", "e", {"Hello World", "hi there", "Note"}},
        {"Ari", "bye", {}},
        {"Nobody", "", {"hi there", "Note"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(messagesOf(HistoryThreadModel::filteredEntries(entries, c.filter, c.search)), c.shown)
            << c.filter.value_or("all").toStdString() << " / '" << c.search.toStdString() << "'";
}

// Entries at 23:50 and 23:51 share a local day, and those at 00:10 and 07:10 fall on the next. The
// rows therefore read: a header, two messages, a second header, then two messages, all in recorded
// order.
TEST(HistoryThread, GroupsByLocalDayInRecordedOrder) {
    const LocalTimeZone berlin("Europe/Berlin");
    const QDateTime dayOne(QDate(2026, 3, 28), QTime(23, 50));
    const QDateTime dayTwo(QDate(2026, 3, 29), QTime(0, 10));
    const QList<HistoryEntry> entries = {entry("Ari", "late", Type::characterMessage, {}, dayOne),
                                         entry("Ari", "later", Type::characterMessage, {}, dayOne.addSecs(60)),
                                         entry("Ari", "after midnight", Type::characterMessage, {}, dayTwo),
                                         entry("You", "morning", Type::userMessage, {}, dayTwo.addSecs(7 * 3600))};
    const QList<HistoryRow> rows = HistoryThreadModel::groupedByDay(entries);
    QStringList shown;
    for (const HistoryRow& row : rows)
        shown.append(row.kind == HistoryRow::Kind::day ? "[" + row.day + "]" : row.entry.message);
    EXPECT_EQ(shown, QStringList({"[" + entries[0].dayText() + "]", "late", "later", "[" + entries[2].dayText() + "]",
                                  "after midnight", "morning"}));
    EXPECT_NE(entries[0].dayText(), entries[2].dayText());
}

TEST(HistoryThread, AvatarLetters) {
    EXPECT_EQ(MessageBubble::avatarLetter("zuv"), "Z");
    EXPECT_EQ(MessageBubble::avatarLetter(""), "");
    // An empty name gives an empty letter. The third case expects the whole leading byte sequence
    // before the trailing x, taken as one letter.
    EXPECT_EQ(MessageBubble::avatarLetter(QString::fromUtf8("\xF0\x9F\x98\x80x")),
              QString::fromUtf8("\xF0\x9F\x98\x80"));
}

class HistoryViewTest : public ::testing::Test {
protected:
    // More entries than the store keeps, so only maxEntries load. Later tests find entries 505 and
    // 2400 still present, which means the 2000 newest remain: entries 500 to 2499.
    static constexpr int kFileEntries = 2500;

    void SetUp() override {
        const QString characters = home.filePath(".zuvapp/characters/");
        // Zuv has two valid faces and a default face named in a different case from its file.
        // Broken's only face file is not an image, and Faceless has no faces folder.
        writeFile(characters + "Zuv/faces/happy.png", pngBytes(Qt::red, 8));
        writeFile(characters + "Zuv/faces/neutral.png", pngBytes(Qt::green, 8));
        writeFile(characters + "Zuv/llm.json", R"({"defaultFace": "Neutral"})");
        writeFile(characters + "Zuv/accent.txt", "#FF8800");
        writeFile(characters + "Broken/faces/sad.png", "not an image at all");
        writeFile(characters + "Faceless/accent.txt", "#00FF00");
        json entries = json::array();
        const QDateTime start = QDateTime::currentDateTime().addDays(-10);
        // Senders cycle by i % 3 through Zuv, You as a user message, then Mika. Entries are five
        // minutes apart starting ten days back, so all 2500 span about 8.7 days and lie in the
        // past.
        for (int i = 0; i < kFileEntries; ++i) {
            const char* sender = i % 3 == 0 ? "Zuv" : i % 3 == 1 ? "You" : "Mika";
            json object = {{"id", QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()},
                           {"date", start.addSecs(i * 300)},
                           {"senderName", sender},
                           {"accentColorHex", i % 3 == 1 ? "#FFFFFF" : "#7FD6FF"},
                           {"message", QStringLiteral("message %1 from %2").arg(i).arg(sender)},
                           {"type", i % 3 == 1 ? "userMessage" : "characterMessage"}};
            // Zuv's entries alternate the face name between lower and upper case, so face lookup
            // must ignore case.
            if (i % 3 == 0)
                object["faceName"] = i % 2 ? "happy" : "HAPPY";
            entries.push_back(object);
        }
        writeDataFile(home.path(), "history.json", entries);
        // The stores are built only after the files exist, so they load this home's data.
        characterStore = std::make_unique<CharacterStore>();
        history = std::make_unique<HistoryStore>(home.filePath(".zuvapp/history.json"), 10s, 10s);
        view = std::make_unique<HistoryView>(characterStore.get(), history.get());
        view->resize(800, 600);
    }

    QString count() const { return view->findChild<QLabel*>("messageCount")->text(); }
    bool showsEmptyState() const { return view->findChild<QWidget*>("emptyState")->isVisible(); }

    TempHome home;
    std::unique_ptr<CharacterStore> characterStore;
    std::unique_ptr<HistoryStore> history;
    std::unique_ptr<HistoryView> view;
};

TEST_F(HistoryViewTest, FilterMenuAndSearchNarrowTheThread) {
    view->show();
    ASSERT_EQ(history->entries().size(), HistoryStore::maxEntries);
    EXPECT_EQ(count(), "2000 messages");
    auto* menu = view->findChild<FilterMenuButton*>("characterMenu");
    // The menu lists character senders in alphabetical order and leaves out the user's name.
    EXPECT_EQ(menu->items(), QStringList({"Mika", "Zuv"}));

    menu->action(QStringLiteral("Zuv"))->trigger();
    EXPECT_EQ(menu->text(), "Zuv");
    // User messages stay under a character filter, so the expected count is taken from the model
    // rather than derived from the total.
    const qsizetype zuvAndYou = HistoryThreadModel::filteredEntries(history->entries(), "Zuv", "").size();
    EXPECT_EQ(count(), QStringLiteral("%1 messages").arg(zuvAndYou));

    view->findChild<QLineEdit*>("search")->setText("FROM MIKA");
    // Mika is filtered out and user messages read "from You", so nothing matches and the empty
    // state shows.
    EXPECT_EQ(count(), "0 messages");
    EXPECT_TRUE(showsEmptyState());

    menu->action(std::nullopt)->trigger();
    EXPECT_EQ(menu->text(), "All");
    // With all characters shown, the same search finds Mika's messages, its upper-case text
    // matching the lower-case message.
    EXPECT_EQ(count(), QStringLiteral("%1 messages")
                           .arg(HistoryThreadModel::filteredEntries(history->entries(), {}, "from mika").size()));
    EXPECT_FALSE(showsEmptyState());
}

TEST_F(HistoryViewTest, AvatarsUseTheEntrysFaceElseTheDefaultFace) {
    FaceAvatars* avatars = view->avatars();
    struct Case {
        HistoryEntry entry;
        std::optional<QColor> colour;
    };
    // "HAPPY" finds happy.png (red) regardless of case. An unknown or absent face falls back to
    // the default "Neutral", which finds neutral.png (green). An unknown sender, an unreadable
    // face file, a character without faces and a user message all give no image.
    const QList<Case> cases = {
        {entry("Zuv", "m", Type::characterMessage, "HAPPY"), QColor(Qt::red)},
        {entry("Zuv", "m", Type::characterMessage, "missing"), QColor(Qt::green)},
        {entry("Zuv", "m"), QColor(Qt::green)},
        {entry("Gone", "m", Type::characterMessage, "happy"), std::nullopt},
        {entry("Broken", "m", Type::characterMessage, "sad"), std::nullopt},
        {entry("Faceless", "m"), std::nullopt},
        {entry("Zuv", "m", Type::userMessage, "happy"), std::nullopt},
    };
    // These first calls start loading. Each result is then polled for up to three seconds, and a
    // case expecting no image passes the wait at once.
    for (const Case& c : cases)
        avatars->avatar(c.entry);
    QTest::qWait(300);
    for (const Case& c : cases) {
        QImage image;
        QTRY_VERIFY_WITH_TIMEOUT(!(image = avatars->avatar(c.entry)).isNull() || !c.colour, 3000);
        EXPECT_EQ(image.isNull(), !c.colour) << c.entry.senderName.toStdString();
        if (c.colour) {
            // Avatars come out 64 by 64, and the centre pixel carries the source colour.
            EXPECT_EQ(image.size(), QSize(64, 64));
            EXPECT_EQ(image.pixelColor(32, 32).rgb(), c.colour->rgb()) << c.entry.senderName.toStdString();
        }
    }

    // A deleted character loses its face at once.
    characterStore->deleteCharacter(characterStore->character("Zuv"));
    EXPECT_TRUE(avatars->avatar(cases[0].entry).isNull());
}

TEST_F(HistoryViewTest, FollowsNewMessagesAtTheCap) {
    view->show();
    QScrollBar* bar = view->list()->verticalScrollBar();
    // The first show lands on the newest message.
    QTRY_VERIFY(bar->maximum() > 0 && bar->value() == bar->maximum());

    // The spy shows that a new message reaches the list without a full model reset, even though
    // the oldest entry leaves as the new one arrives.
    QSignalSpy reset(view->thread(), &QAbstractItemModel::modelReset);
    // The bar is moved to the top first, so reaching the maximum shows the view followed the new
    // message.
    bar->setValue(0);
    history->recordUserMessage("a new one at the cap");
    EXPECT_EQ(history->entries().size(), HistoryStore::maxEntries);
    QTRY_COMPARE(bar->value(), bar->maximum());
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(view->thread()->rows().last().entry.message, "a new one at the cap");

    // Hidden by the filter, it still scrolls to the last message shown.
    view->findChild<FilterMenuButton*>("characterMenu")->action(QStringLiteral("Mika"))->trigger();
    bar->setValue(0);
    // With the Mika filter on, Zuv's new message is hidden. The bar still goes to the bottom,
    // where the last row is the earlier user message that the filter keeps.
    history->recordCharacterMessage("Zuv", "#7FD6FF", "hidden", std::nullopt);
    QTRY_COMPARE(bar->value(), bar->maximum());
    EXPECT_EQ(view->thread()->rows().last().entry.senderName, "You");
}

TEST_F(HistoryViewTest, AFilterOrSearchChangeShowsTheNewestMessage) {
    view->show();
    QScrollBar* bar = view->list()->verticalScrollBar();
    ASSERT_TRUE(waitUntil([bar] { return bar->maximum() > 0 && bar->value() == bar->maximum(); }));
    auto* menu = view->findChild<FilterMenuButton*>("characterMenu");
    auto* search = view->findChild<QLineEdit*>("search");
    // Each change runs with the list scrolled to the top, and afterwards the view must land on the
    // newest matching row within a second. The changes narrow the search, clear it, then return to
    // all characters.
    const QList<std::pair<const char*, std::function<void()>>> changes = {
        {"character", [menu] { menu->action(QStringLiteral("Mika"))->trigger(); }},
        {"search", [search] { search->setText("message 1"); }},
        {"narrower search", [search] { search->setText("message 19"); }},
        {"search cleared", [search] { search->clear(); }},
        {"all characters", [menu] { menu->action(std::nullopt)->trigger(); }},
    };
    for (const auto& [name, change] : changes) {
        // Read far back before the change.
        bar->setValue(0);
        change();
        EXPECT_TRUE(waitUntil([bar] { return bar->maximum() > 0 && bar->value() == bar->maximum(); }, 1000)) << name;
    }
}

TEST_F(HistoryViewTest, ClearEmptiesTheThreadAndKeepsTheFilter) {
    view->show();
    view->findChild<FilterMenuButton*>("characterMenu")->action(QStringLiteral("Zuv"))->trigger();
    view->findChild<QLineEdit*>("search")->setText("message");
    auto* clear = view->findChild<QToolButton*>("clearHistory");
    EXPECT_EQ(clear->toolTip(), "Clear history");
    clear->click();
    EXPECT_TRUE(history->entries().isEmpty());
    EXPECT_EQ(count(), "0 messages");
    EXPECT_TRUE(showsEmptyState());
    EXPECT_EQ(view->findChild<FilterMenuButton*>("characterMenu")->text(), "Zuv");
    EXPECT_EQ(view->findChild<QLineEdit*>("search")->text(), "message");
    // Clearing also removes the history file from the home.
    EXPECT_FALSE(QFile::exists(home.filePath(".zuvapp/history.json")));
}

TEST_F(HistoryViewTest, CopyPutsExactlyTheMessageOnTheClipboard) {
    // Markup, an ampersand and a line break show that copy takes the raw message text, not a
    // rendered form.
    const QString message = QStringLiteral("<i>plain</i> & text\nwith a line break");
    history->recordCharacterMessage("Zuv", "#7FD6FF", message, QStringLiteral("happy"));
    view->show();
    const int last = view->thread()->rowCount() - 1;
    view->list()->setCurrentIndex(view->thread()->index(last, 0));
    QTest::keySequence(view->list(), QKeySequence::Copy);
    EXPECT_EQ(QApplication::clipboard()->text(), message);
}

// Messages keep arriving while the context menu is open; at the cap the
// oldest leave, so rows move under the clicked one.
TEST_F(HistoryViewTest, CopyFromTheMenuCopiesTheClickedMessageOrNothing) {
    view->show();
    // Finds the row of an entry by its message, skipping day header rows, or returns -1.
    const auto rowOf = [this](const QString& message) {
        const QList<HistoryRow>& rows = view->thread()->rows();
        for (int i = 0; i < rows.size(); ++i) {
            if (rows[i].kind == HistoryRow::Kind::entry && rows[i].entry.message == message)
                return i;
        }
        return -1;
    };
    struct Case {
        const char* name;
        QString clicked;
        int arriving;
        QString copied;
    };
    // Entries 500 to 2499 are loaded. In the first case, five arrivals drop entries 500 to 504, so
    // rows shift under entry 2400, which must still be copied. Entry 505 is then the oldest, and a
    // single arrival removes it, so the clipboard must keep what it held before.
    const QList<Case> cases = {
        {"rows move up at the cap", "message 2400 from Zuv", 5, "message 2400 from Zuv"},
        {"the clicked message leaves", "message 505 from You", 1, "clipboard before"},
    };
    for (const Case& c : cases) {
        const int row = rowOf(c.clicked);
        ASSERT_GE(row, 0) << c.name;
        // Brings the clicked row on screen before the menu is opened on it.
        view->list()->scrollTo(view->thread()->index(row, 0));
        const QString copied = copyWhileMenuIsOpen(view->list(), row, [&] {
            for (int i = 0; i < c.arriving; ++i)
                history->recordUserMessage(QStringLiteral("arriving %1").arg(i));
        });
        EXPECT_EQ(copied, c.copied) << c.name;
    }
}

}  // namespace
