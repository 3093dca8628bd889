#pragma once

#include "characters/history_entry.h"
#include "core/pending_save.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <optional>

// The message history: the newest entries in memory, saved to
// ~/.zuvapp/history.json shortly after each change so a burst of messages is
// written once; a steady stream of messages is still saved at least every
// `maxSaveDelay`. A failed save is tried again after `saveDebounceInterval`,
// then at growing intervals (PendingSave). Confined to the main thread.
class HistoryStore : public QObject {
    Q_OBJECT

public:
    static constexpr qsizetype maxEntries = 2000;
    static constexpr std::chrono::milliseconds defaultSaveDebounceInterval{2000};
    static constexpr std::chrono::milliseconds defaultMaxSaveDelay{10000};

    // The process-wide history, created on first use.
    static HistoryStore* shared();

    // A store on `filePath` (the data folder's "history.json" when empty).
    // Each change restarts the `saveDebounceInterval` wait, but the first
    // unsaved change is written at most `maxSaveDelay` after it was made.
    explicit HistoryStore(const QString& filePath = QString(),
                          std::chrono::milliseconds saveDebounceInterval = defaultSaveDebounceInterval,
                          std::chrono::milliseconds maxSaveDelay = defaultMaxSaveDelay, QObject* parent = nullptr);

    // Oldest first.
    const QList<HistoryEntry>& entries() const { return entries_; }
    const QString& fileURL() const { return fileURL_; }

    void recordCharacterMessage(const QString& characterName, const QString& accentColorHex, const QString& message,
                                const std::optional<QString>& faceName);
    void recordUserMessage(const QString& message);
    // Distinct senders of character messages, in code-point order.
    QStringList characterNames() const;
    void clear();

    // Writes what is not yet on disk now; the app's quit and the end of the
    // process do too, so the last messages are not lost.
    void flush();

signals:
    void entriesChanged();

private:
    void record(HistoryEntry entry);
    void loadFromDisk();
    void scheduleSave();
    void cancelPendingSave();
    void savePending();
    bool saveToDisk(QString* error) const;

    QList<HistoryEntry> entries_;
    QString fileURL_;
    QTimer pendingSave_;
    // Started by the first change after a save; not restarted by later ones.
    QTimer saveDeadline_;
    PendingSave saved_;
};
