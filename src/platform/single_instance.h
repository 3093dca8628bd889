#pragma once

#include "platform/file_lock.h"

#include <QObject>
#include <QString>

class QLocalServer;

// One running app per user. The running copy listens on a local socket in the
// user's runtime directory; later launches and the desktop entry's actions
// hand their request ("settings", "compose", …) to it and exit.
// The running copy holds a lock file beside the socket for as long as it
// lives, so two launches at once cannot both find nobody there, and a launch
// made while the running copy quits waits for it to be gone and then runs.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // What listen() found.
    enum class Role {
        // This process is the running instance now.
        Running,
        // Another instance took the request: this process ends.
        AnotherRuns,
        // No socket could be made (the log says why): this process runs on,
        // and later launches cannot reach it.
        Unreachable,
        // Another instance holds the lock but never took the request (the log
        // says so): this process ends rather than run beside it.
        Unanswered,
    };

    // `socketName` is a path; the lock file is made beside it. A launch waits
    // up to `answerWaitMs` for a copy that holds the lock to take its request.
    explicit SingleInstance(QString socketName = defaultSocketName(), int answerWaitMs = 10000);

    // Becomes the running instance, or hands `request` to the one that runs.
    Role listen(const QString& request);

    // Takes no more requests, as the app quits. The lock stays until this
    // object goes.
    void close();

    static QString defaultSocketName();

signals:
    void requestReceived(const QString& request);

private:
    Role elect(const QByteArray& request);
    void readRequest();

    QString socketName_;
    int answerWaitMs_;
    FileLock lock_;
    QLocalServer* server_ = nullptr;
};
