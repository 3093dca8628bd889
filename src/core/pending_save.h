#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>

// The part of a store's state that is in memory but not yet in its file. A
// write that fails leaves it pending and is tried again by itself, first
// after `firstRetryDelay`, then twice as long each time up to
// `longestRetryDelay`; the log says once that saving fails, however long the
// spell lasts, and again when a write works. Whatever is still pending is
// written when the app quits, and when the process ends through exit()
// without quitting (Qt's X11 plugin does so when the X server goes away).
// Main thread only.
class PendingSave {
public:
    // Writes the store's whole file; on failure false and the reason.
    using Write = std::function<bool(QString* error)>;
    // What Q_LOGGING_CATEGORY defines.
    using Category = const QLoggingCategory& (*)();

    static constexpr std::chrono::milliseconds defaultFirstRetryDelay{2000};
    static constexpr std::chrono::milliseconds longestRetryDelay{60000};

    // `what` names the file in the log: "Failed to save <what>: <reason>".
    PendingSave(Category category, QString what, Write write,
                std::chrono::milliseconds firstRetryDelay = defaultFirstRetryDelay);
    ~PendingSave();
    PendingSave(const PendingSave&) = delete;
    PendingSave& operator=(const PendingSave&) = delete;

    // Something changed that a later save() or flush() writes.
    void markPending();
    // Writes now; a failure is tried again later.
    void save();
    // Writes now when something is pending, and never tries again later: for
    // quitting and for the end of the process.
    void flush();
    // Nothing needs writing any more: what was pending went with its file.
    void discard();

private:
    bool write();
    void retry();

    Category category_;
    QString what_;
    Write write_;
    std::chrono::milliseconds firstRetryDelay_;
    std::chrono::milliseconds retryDelay_;
    QTimer retry_;
    bool pending_ = false;
    int failedTries_ = 0;
};
