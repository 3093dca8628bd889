/*
 * Keeps the message history in memory, loads it once from history.json at construction and writes
 * it back through PendingSave after changes. record appends an entry, trims the list to maxEntries
 * and arms two single-shot timers. pendingSave_ restarts on every change, while saveDeadline_
 * starts only when it is idle, and whichever fires first calls savePending, which stops both
 * timers and saves. clear and flush stop the timers before they act on saved_, so no timer fires a
 * save after them.
 */
#include "characters/history_store.h"

#include "characters/code_point_less.h"
#include "characters/zuv_app_migration.h"
#include "core/atomic_file.h"
#include "core/data_directory.h"
#include "core/data_file_reader.h"
#include "core/json.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>
#include <utility>

Q_LOGGING_CATEGORY(lcHistoryStore, "com.zuv-notch-ui.HistoryStore")

namespace {

const QString userSenderName = QStringLiteral("You");
const QString userAccentHex = QStringLiteral("#FFFFFF");
// Far above a file of the most entries kept; a larger one is refused unread.
constexpr qint64 maxFileBytes = 64LL * 1024 * 1024;

// Entries of the file, oldest first. Entries that do not decode are skipped
// and counted; std::nullopt when the file as a whole is unreadable.
struct DecodedHistory {
    QList<HistoryEntry> entries;
    qsizetype skipped = 0;
};

// A document that is not a JSON array fails as a whole; inside an array each element is decoded on
// its own, so one bad entry costs only itself.
std::optional<DecodedHistory> decodeHistory(const QByteArray& bytes) {
    const std::optional<nlohmann::json> document = parseJson(bytes);
    if (!document || !document->is_array())
        return std::nullopt;
    DecodedHistory decoded;
    decoded.entries.reserve(qsizetype(document->size()));
    for (const nlohmann::json& object : *document) {
        if (std::optional<HistoryEntry> entry = HistoryEntry::fromJson(object))
            decoded.entries.append(std::move(*entry));
        else
            ++decoded.skipped;
    }
    return decoded;
}

}  // namespace

HistoryStore* HistoryStore::shared() {
    // Allocated on the first call, with no parent, and kept in a function-local static.
    static HistoryStore* store = new HistoryStore();
    return store;
}

HistoryStore::HistoryStore(const QString& filePath, std::chrono::milliseconds saveDebounceInterval,
                           std::chrono::milliseconds maxSaveDelay, QObject* parent)
    : QObject(parent),
      saved_(
          lcHistoryStore, QStringLiteral("history to disk"), [this](QString* error) { return saveToDisk(error); },
          saveDebounceInterval) {
    // Runs before the path is chosen, so a history.json from an older location is already in the
    // data folder when it is read below.
    ZuvAppMigration::runIfNeeded();
    fileURL_ = filePath.isEmpty() ? DataDirectory::filePath(QStringLiteral("history.json")) : filePath;
    if (!DataDirectory::ensureFolder(QFileInfo(fileURL_).path()))
        qCCritical(lcHistoryStore).noquote()
            << QStringLiteral("Failed to create history directory: %1")
                   .arg(QStringLiteral("Could not create %1").arg(QFileInfo(fileURL_).path()));
    // Both timers call the same slot, and savePending stops both, so a save started by either one
    // also clears the other's wait.
    for (auto [timer, interval] : {std::pair{&pendingSave_, saveDebounceInterval}, {&saveDeadline_, maxSaveDelay}}) {
        timer->setSingleShot(true);
        timer->setInterval(interval);
        connect(timer, &QTimer::timeout, this, &HistoryStore::savePending);
    }
    loadFromDisk();
}

void HistoryStore::loadFromDisk() {
    const DataFileReader::Result read = DataFileReader::read(fileURL_, maxFileBytes);
    // A missing file means there is no history yet: nothing is loaded and nothing is set aside.
    if (read.outcome == DataFileReader::Outcome::missing)
        return;
    QString failure;
    std::optional<DecodedHistory> decoded;
    if (read.unreadable()) {
        failure = read.reason;
    } else {
        decoded = decodeHistory(read.bytes);
        if (!decoded)
            failure = QStringLiteral("not a JSON list of entries");
    }
    // `decoded` is dereferenced here only when `failure` is empty, which happens only after
    // decodeHistory succeeded.
    if (!failure.isEmpty() || decoded->skipped > 0) {
        // The next save rewrites the file from memory; keep what we could not
        // read so it is not silently lost.
        AtomicFile::setAsideCorrupt(fileURL_);
    }
    if (!failure.isEmpty()) {
        qCCritical(lcHistoryStore).noquote() << QStringLiteral("Failed to load history from disk: %1").arg(failure);
        return;
    }
    if (decoded->skipped > 0)
        qCWarning(lcHistoryStore).noquote()
            << QStringLiteral("Skipped %1 unreadable history entries.").arg(decoded->skipped);
    // Keeps only the newest maxEntries; for example, 2500 decoded entries give mid(500), which is
    // the last 2000.
    entries_ = decoded->entries.mid(std::max<qsizetype>(0, decoded->entries.size() - maxEntries));
    emit entriesChanged();
    qCInfo(lcHistoryStore).noquote() << QStringLiteral("Loaded %1 history entries from disk.").arg(entries_.size());
}

void HistoryStore::recordCharacterMessage(const QString& characterName, const QString& accentColorHex,
                                          const QString& message, const std::optional<QString>& faceName) {
    // Dates are recorded in UTC; timeText and dayText convert them to local time only for display.
    record({QUuid::createUuid(), QDateTime::currentDateTimeUtc(), characterName, accentColorHex, message,
            HistoryEntry::EntryType::characterMessage, faceName});
}

void HistoryStore::recordUserMessage(const QString& message) {
    record({QUuid::createUuid(), QDateTime::currentDateTimeUtc(), userSenderName, userAccentHex, message,
            HistoryEntry::EntryType::userMessage, std::nullopt});
}

void HistoryStore::record(HistoryEntry entry) {
    entries_.append(std::move(entry));
    // At the limit each new entry removes exactly one, the oldest: the 2001st append removes entry
    // 0.
    if (entries_.size() > maxEntries)
        entries_.remove(0, entries_.size() - maxEntries);
    emit entriesChanged();
    saved_.markPending();
    scheduleSave();
}

QStringList HistoryStore::characterNames() const {
    QStringList names;
    for (const HistoryEntry& entry : entries_) {
        if (entry.type == HistoryEntry::EntryType::characterMessage)
            names.append(entry.senderName);
    }
    // std::unique drops only adjacent duplicates, so the sort must come first for the names to be
    // distinct.
    std::sort(names.begin(), names.end(), CodePointLess());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

void HistoryStore::clear() {
    entries_.clear();
    emit entriesChanged();
    // Timers are stopped and saved_ discarded before the file is removed, so no save that was
    // pending from before the clear writes the file back.
    cancelPendingSave();
    saved_.discard();
    QFile file(fileURL_);
    // A file that is already gone is not an error; only a failed removal of an existing file is
    // logged.
    if (file.exists() && !file.remove())
        qCCritical(lcHistoryStore).noquote()
            << QStringLiteral("Failed to delete history file: %1").arg(file.errorString());
}

void HistoryStore::flush() {
    // Stops the timers so they do not start a second save right after this one.
    cancelPendingSave();
    saved_.flush();
}

void HistoryStore::scheduleSave() {
    // start() restarts an active timer, so each change pushes the debounced save back, while the
    // deadline keeps running. With messages every second, a 2 s debounce never fires, and the 10 s
    // deadline saves instead.
    pendingSave_.start();
    if (!saveDeadline_.isActive())
        saveDeadline_.start();
}

void HistoryStore::cancelPendingSave() {
    pendingSave_.stop();
    saveDeadline_.stop();
}

void HistoryStore::savePending() {
    cancelPendingSave();
    saved_.save();
}

bool HistoryStore::saveToDisk(QString* error) const {
    // Every save writes the whole list, oldest first, as one JSON array that replaces the file
    // atomically.
    nlohmann::json document = nlohmann::json::array();
    for (const HistoryEntry& entry : entries_)
        document.push_back(entry.toJson());
    return AtomicFile::write(fileURL_, dumpDataFile(document), error);
}

#include "moc_history_store.cpp"
