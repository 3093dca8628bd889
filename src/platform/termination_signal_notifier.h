#pragma once

#include <QObject>

#include <csignal>
#include <memory>
#include <vector>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP (logout, `systemctl --user stop`, Ctrl+C, a
// closed terminal) as a Qt signal on the main thread, so the app can end the
// way its own Quit does instead of dying with work not yet saved.
//
// The signal handler only writes the signal's number into a socket pair,
// which the main thread's event loop reads. A signal that the process was
// started with ignored (nohup) stays ignored. One notifier may exist at a
// time; its destruction restores the actions it replaced.
class TerminationSignalNotifier : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignalNotifier(QObject* parent = nullptr);
    ~TerminationSignalNotifier() override;

signals:
    void terminationRequested(int signalNumber);

private:
    struct Replaced {
        int signalNumber;
        struct sigaction action;
    };

    void catchSignals();
    void readSignals();

    int sockets_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
    std::vector<Replaced> replaced_;
};
