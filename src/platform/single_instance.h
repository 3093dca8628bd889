#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// One running app per user. The first launch listens on a local socket in
// the user's runtime directory; later launches and the desktop entry's
// actions hand their request ("settings", "compose", …) to it and exit.
// Launches elect the running one under a lock file beside the socket, so two
// started at once cannot both find nobody there and both listen.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // What listen() found.
    enum class Role {
        // This process is the running instance now.
        Running,
        // Another instance answered: this process hands its request over.
        AnotherRuns,
        // No socket could be made (the log says why): this process runs on,
        // and later launches cannot reach it.
        Unreachable,
    };

    // `socketName` is a path; the lock file is made beside it.
    explicit SingleInstance(QString socketName = defaultSocketName(), QObject* parent = nullptr);

    Role listen();

    // Delivers a request to the running instance; false when none runs.
    bool sendToRunning(const QString& request, int timeoutMs = 1000) const;

    static QString defaultSocketName();

signals:
    void requestReceived(const QString& request);

private:
    Role elect();
    void readRequest();

    QString socketName_;
    QLocalServer* server_ = nullptr;
};
