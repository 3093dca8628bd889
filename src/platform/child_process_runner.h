#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

// One child process to run: a program with its arguments, in its own process
// group, standard input from /dev/null.
struct ChildProcessRequest {
    QString program;
    QStringList arguments;
    QString workingDirectory;
    // "NAME=value" entries; the child gets exactly these.
    QStringList environment;
    // Past it the group gets SIGTERM, and SIGKILL `killGrace` later.
    std::chrono::milliseconds timeout{30000};
    std::chrono::milliseconds killGrace{2000};
    // The pipes are read at most this long after the program itself ended,
    // for processes it left behind that still hold them.
    std::chrono::milliseconds readGrace{2000};
    // Kept per stream; the rest is read and dropped, so the child never blocks.
    qsizetype keepBytes = 64 * 1024;
};

struct ChildProcessOutcome {
    QByteArray standardOutput;
    QByteArray standardError;
    // The exit status, or the signal number when a signal ended it.
    int exitCode = 0;
    bool signalled = false;
    // Only when the time-out fired.
    bool timedOut = false;
    // Bytes written beyond `keepBytes`, per stream.
    qint64 droppedOutput = 0;
    qint64 droppedError = 0;
};

struct ChildProcessResult {
    // Set when the child could not be started (a missing program or working
    // directory); the outcome is then empty.
    std::optional<QString> launchError;
    ChildProcessOutcome outcome;
};

// Starts child processes without blocking the main thread. Every group it
// starts dies with the app, also when the app is killed.
class ChildProcessRunner {
public:
    virtual ~ChildProcessRunner() = default;

    virtual QCoro::Task<ChildProcessResult> run(ChildProcessRequest request) = 0;

    // The Linux runner.
    static std::shared_ptr<ChildProcessRunner> system();
};
