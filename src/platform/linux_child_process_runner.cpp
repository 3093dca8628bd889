// The Linux child-process runner: posix_spawn of the program in a process
// group of its own, its pipes read on the main thread as data arrives, the
// shell's end seen through a pidfd, and a watcher process per group that
// kills the group when the app goes away without releasing it.
#include "platform/child_process_runner.h"

#include "core/one_shot.h"

#include <QFile>
#include <QList>
#include <QLoggingCategory>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <array>
#include <vector>

Q_LOGGING_CATEGORY(lcChildProcess, "com.zuv-notch-ui.ChildProcess")

namespace {

QString errorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

void closeFd(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// argv and envp for posix_spawn; the byte arrays own the strings.
class CStrings {
public:
    explicit CStrings(const QStringList& strings) {
        for (const QString& string : strings)
            bytes_.append(QFile::encodeName(string));
        for (QByteArray& bytes : bytes_)
            pointers_.push_back(bytes.data());
        pointers_.push_back(nullptr);
    }
    char* const* data() { return pointers_.data(); }

private:
    QList<QByteArray> bytes_;
    std::vector<char*> pointers_;
};

// Spawn attributes shared by the program and its watcher: a new process
// group, no blocked signals, every signal back to its default action (the
// app may ignore SIGPIPE; its children must not).
class SpawnAttributes {
public:
    SpawnAttributes() {
        posix_spawnattr_init(&attributes_);
        posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        posix_spawnattr_setpgroup(&attributes_, 0);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attributes_, &none);
        sigset_t all;
        sigfillset(&all);
        sigdelset(&all, SIGKILL);
        sigdelset(&all, SIGSTOP);
        posix_spawnattr_setsigdefault(&attributes_, &all);
    }
    ~SpawnAttributes() { posix_spawnattr_destroy(&attributes_); }
    const posix_spawnattr_t* get() const { return &attributes_; }

private:
    posix_spawnattr_t attributes_;
};

class FileActions {
public:
    FileActions() { posix_spawn_file_actions_init(&actions_); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

// The watchers of every group this app started. A watcher ends its group when
// its lifeline closes without a word, which happens when the app dies; the app
// releases it once the group has no process left.
class GroupWatchers : public QObject {
public:
    static GroupWatchers& shared() {
        static GroupWatchers* watchers = new GroupWatchers;
        return *watchers;
    }

    // Starts the watcher of group `pgid`; false when it could not be started.
    bool watch(pid_t pgid) {
        int lifeline[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, lifeline) != 0)
            return false;
        FileActions actions;
        posix_spawn_file_actions_addopen(actions.get(), 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(actions.get(), 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(actions.get(), 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(actions.get(), lifeline[1], 3);
        SpawnAttributes attributes;
        CStrings argv({QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                       QStringLiteral("read x <&3 || { kill -TERM -\"$1\"; sleep 2; kill -KILL -\"$1\"; }"),
                       QStringLiteral("zuv-group-watcher"), QString::number(pgid)});
        CStrings envp({QStringLiteral("PATH=/usr/bin:/bin")});
        pid_t watcher = -1;
        const int error = posix_spawn(&watcher, "/bin/sh", actions.get(), attributes.get(), argv.data(), envp.data());
        ::close(lifeline[1]);
        if (error != 0) {
            ::close(lifeline[0]);
            qCWarning(lcChildProcess) << "could not start the group watcher:" << errorText(error);
            return false;
        }
        entries_.append({pgid, lifeline[0], watcher, false});
        return true;
    }

    // The run of group `pgid` is over; its watcher goes once the group is empty.
    void release(pid_t pgid) {
        for (Entry& entry : entries_) {
            if (entry.pgid == pgid)
                entry.runOver = true;
        }
        sweep();
    }

private:
    struct Entry {
        pid_t pgid;
        int lifeline;
        pid_t watcher;
        bool runOver;
    };

    GroupWatchers() {
        timer_.setInterval(2000);
        connect(&timer_, &QTimer::timeout, this, &GroupWatchers::sweep);
    }

    void sweep() {
        for (Entry& entry : entries_) {
            if (entry.lifeline >= 0 && entry.runOver && ::kill(-entry.pgid, 0) != 0 && errno == ESRCH) {
                ::send(entry.lifeline, "x\n", 2, MSG_NOSIGNAL);
                closeFd(entry.lifeline);
            }
        }
        entries_.removeIf(
            [](const Entry& entry) { return entry.lifeline < 0 && ::waitpid(entry.watcher, nullptr, WNOHANG) != 0; });
        if (entries_.isEmpty())
            timer_.stop();
        else if (!timer_.isActive())
            timer_.start();
    }

    QList<Entry> entries_;
    QTimer timer_;
};

// A notifier may be the one whose signal is being handled: it goes later.
void dropNotifier(std::unique_ptr<QSocketNotifier>& notifier) {
    if (!notifier)
        return;
    notifier->setEnabled(false);
    notifier.release()->deleteLater();
}

// One pipe of the child, read as data arrives.
struct Stream {
    int fd = -1;
    std::unique_ptr<QSocketNotifier> notifier;
    QByteArray kept;
    qint64 dropped = 0;

    bool open() const { return fd >= 0; }
    void close() {
        dropNotifier(notifier);
        closeFd(fd);
    }
};

class ChildRun : public QObject {
public:
    explicit ChildRun(ChildProcessRequest request) : request_(std::move(request)) {}

    ~ChildRun() override {
        // Dropped before its end (the app is going away): the group goes too.
        if (pid_ > 0 && !exited_)
            ::kill(-pid_, SIGKILL);
        out_.close();
        err_.close();
        dropNotifier(pidNotifier_);
        closeFd(pidfd_);
    }

    // Nothing when started, else why not.
    std::optional<QString> start() {
        int outPipe[2];
        int errPipe[2];
        if (::pipe2(outPipe, O_CLOEXEC) != 0)
            return errorText(errno);
        if (::pipe2(errPipe, O_CLOEXEC) != 0) {
            const int error = errno;
            ::close(outPipe[0]);
            ::close(outPipe[1]);
            return errorText(error);
        }
        FileActions actions;
        posix_spawn_file_actions_addopen(actions.get(), 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(actions.get(), outPipe[1], 1);
        posix_spawn_file_actions_adddup2(actions.get(), errPipe[1], 2);
        const QByteArray directory = QFile::encodeName(request_.workingDirectory);
        if (!directory.isEmpty())
            posix_spawn_file_actions_addchdir_np(actions.get(), directory.constData());
        SpawnAttributes attributes;
        CStrings argv(QStringList{request_.program} + request_.arguments);
        CStrings envp(request_.environment);
        const QByteArray program = QFile::encodeName(request_.program);
        const int error =
            posix_spawn(&pid_, program.constData(), actions.get(), attributes.get(), argv.data(), envp.data());
        ::close(outPipe[1]);
        ::close(errPipe[1]);
        if (error != 0) {
            pid_ = -1;
            ::close(outPipe[0]);
            ::close(errPipe[0]);
            return errorText(error);
        }
        GroupWatchers::shared().watch(pid_);
        follow(out_, outPipe[0]);
        follow(err_, errPipe[0]);
        followExit();
        timeout_.setSingleShot(true);
        timeout_.setTimerType(Qt::PreciseTimer);
        connect(&timeout_, &QTimer::timeout, this, &ChildRun::timeOut);
        timeout_.start(request_.timeout);
        return std::nullopt;
    }

    OneShot<ChildProcessOutcome> finished() const { return finished_; }

private:
    void follow(Stream& stream, int fd) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        stream.fd = fd;
        stream.notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        connect(stream.notifier.get(), &QSocketNotifier::activated, this, [this, &stream] { drain(stream); });
    }

    // Reads what is there, a bounded amount per turn of the event loop.
    void drain(Stream& stream) {
        static thread_local std::array<char, 64 * 1024> buffer;
        for (int turn = 0; turn < 16 && stream.open(); ++turn) {
            const ssize_t count = ::read(stream.fd, buffer.data(), buffer.size());
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0 && errno == EAGAIN)
                return;
            if (count <= 0) {
                stream.close();
                break;
            }
            const qsizetype room = std::max<qsizetype>(0, request_.keepBytes - stream.kept.size());
            const qsizetype taken = std::min<qsizetype>(room, count);
            stream.kept.append(buffer.data(), taken);
            stream.dropped += count - taken;
        }
        finishIfDone();
    }

    void followExit() {
        pidfd_ = int(::syscall(SYS_pidfd_open, pid_, 0));
        if (pidfd_ >= 0) {
            pidNotifier_ = std::make_unique<QSocketNotifier>(pidfd_, QSocketNotifier::Read);
            connect(pidNotifier_.get(), &QSocketNotifier::activated, this, &ChildRun::reap);
            return;
        }
        // Kernels before 5.3: look now and then.
        connect(&exitPoll_, &QTimer::timeout, this, &ChildRun::reap);
        exitPoll_.start(20);
    }

    void reap() {
        int status = 0;
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == 0 || (done < 0 && errno == EINTR))
            return;
        exited_ = true;
        status_ = done == pid_ ? status : 0;
        dropNotifier(pidNotifier_);
        closeFd(pidfd_);
        exitPoll_.stop();
        timeout_.stop();
        // Processes it left behind may hold the pipes: read them a little longer only.
        readGrace_.setSingleShot(true);
        connect(&readGrace_, &QTimer::timeout, this, [this] {
            out_.close();
            err_.close();
            finishIfDone();
        });
        readGrace_.start(request_.readGrace);
        finishIfDone();
    }

    void timeOut() {
        if (exited_)
            return;
        timedOut_ = true;
        ::kill(-pid_, SIGTERM);
        kill_.setSingleShot(true);
        connect(&kill_, &QTimer::timeout, this, [this] { ::kill(-pid_, SIGKILL); });
        kill_.start(request_.killGrace);
    }

    void finishIfDone() {
        if (!exited_ || out_.open() || err_.open() || finished_.isFulfilled())
            return;
        readGrace_.stop();
        kill_.stop();
        if (timedOut_)
            ::kill(-pid_, SIGKILL);
        GroupWatchers::shared().release(pid_);
        ChildProcessOutcome outcome;
        outcome.standardOutput = std::move(out_.kept);
        outcome.standardError = std::move(err_.kept);
        outcome.droppedOutput = out_.dropped;
        outcome.droppedError = err_.dropped;
        outcome.signalled = WIFSIGNALED(status_);
        outcome.exitCode = outcome.signalled ? WTERMSIG(status_) : WEXITSTATUS(status_);
        outcome.timedOut = timedOut_;
        finished_.fulfil(std::move(outcome));
    }

    ChildProcessRequest request_;
    pid_t pid_ = -1;
    Stream out_;
    Stream err_;
    int pidfd_ = -1;
    std::unique_ptr<QSocketNotifier> pidNotifier_;
    QTimer exitPoll_;
    QTimer timeout_;
    QTimer kill_;
    QTimer readGrace_;
    bool exited_ = false;
    bool timedOut_ = false;
    int status_ = 0;
    OneShot<ChildProcessOutcome> finished_;
};

class LinuxChildProcessRunner : public ChildProcessRunner {
public:
    QCoro::Task<ChildProcessResult> run(ChildProcessRequest request) override {
        const auto child = std::make_shared<ChildRun>(std::move(request));
        if (std::optional<QString> error = child->start())
            co_return ChildProcessResult{std::move(error), {}};
        ChildProcessOutcome outcome = co_await child->finished();
        co_return ChildProcessResult{std::nullopt, std::move(outcome)};
    }
};

}  // namespace

std::shared_ptr<ChildProcessRunner> ChildProcessRunner::system() {
    static const auto runner = std::make_shared<LinuxChildProcessRunner>();
    return runner;
}
