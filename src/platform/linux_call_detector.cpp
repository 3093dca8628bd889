/*
 * Answers whether the microphone or camera is in use. The microphone check runs a private
 * PulseAudio main loop on the calling thread, chaining state, server-info and source-info
 * callbacks into one PulseQuery. If no answer arrives, it scans ALSA capture status files instead.
 * The camera check walks /proc for processes of the same user, follows their fd links to video
 * nodes, and tests each node with the capture test. Both probes run under QtConcurrent and are
 * awaited by the coroutines, then report() logs each distinct failure text once per detector and
 * returns the in-use flag.
 */
#include "platform/linux_call_detector.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <dirent.h>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <pulse/pulseaudio.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

Q_LOGGING_CATEGORY(lcCallDetector, "com.zuv-notch-ui.CallDetector")

namespace {

// One question to the sound server: is its default source recording?
struct PulseQuery {
    // Ends the polling loop in askSoundServer.
    bool done = false;
    // Set only when the server actually answered; empty after any failure, which makes
    // probeMicrophone fall back to ALSA.
    std::optional<bool> running;
    QString source;
    QString failure;

    // Marks the query done while leaving `running` unset.
    void fail(const QString& text) {
        failure = text;
        done = true;
    }
};

QString pulseError(pa_context* context) {
    return QString::fromUtf8(pa_strerror(pa_context_errno(context)));
}

void onSourceInfo(pa_context* context, const pa_source_info* info, int eol, void* data) {
    auto* query = static_cast<PulseQuery*>(data);
    // A negative eol reports an error instead of an entry.
    if (eol < 0) {
        query->fail(QStringLiteral("The sound server could not describe its default source: ") + pulseError(context));
        return;
    }
    if (info) {
        // A monitor records what an output plays, not a microphone.
        query->running = info->state == PA_SOURCE_RUNNING && info->monitor_of_sink == PA_INVALID_INDEX;
        query->source = QString::fromUtf8(info->name);
    }
    // A positive eol closes the list, so the answer from the entry before it stands.
    if (eol > 0)
        query->done = true;
}

void onServerInfo(pa_context* context, const pa_server_info* info, void* data) {
    auto* query = static_cast<PulseQuery*>(data);
    // No default source counts as an answer of "not recording", not a failure, so ALSA is not
    // scanned.
    if (!info || !info->default_source_name || !*info->default_source_name) {
        query->running = false;
        query->done = true;
        return;
    }
    pa_operation* operation =
        pa_context_get_source_info_by_name(context, info->default_source_name, onSourceInfo, data);
    if (!operation) {
        query->fail(QStringLiteral("The sound server could not be asked for its default source: ") +
                    pulseError(context));
        return;
    }
    // Dropping the reference does not cancel the request; onSourceInfo still fires.
    pa_operation_unref(operation);
}

void onContextState(pa_context* context, void* data) {
    auto* query = static_cast<PulseQuery*>(data);
    switch (pa_context_get_state(context)) {
        case PA_CONTEXT_READY:
            // Connecting and authorizing states fall to the default branch and wait; only READY
            // starts the server-info request.
            if (pa_operation* operation = pa_context_get_server_info(context, onServerInfo, data))
                pa_operation_unref(operation);
            else
                query->fail(QStringLiteral("The sound server could not be asked: ") + pulseError(context));
            break;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            query->fail(QStringLiteral("The sound server is not reachable: ") + pulseError(context));
            break;
        default:
            break;
    }
}

// Runs the sound server's protocol on this thread until it answers or
// `wait` has passed.
PulseQuery askSoundServer(std::chrono::milliseconds wait) {
    PulseQuery query;
    // Declared before the context, so the context is destroyed first and the loop it uses outlives
    // it.
    const std::unique_ptr<pa_mainloop, decltype(&pa_mainloop_free)> loop(pa_mainloop_new(), pa_mainloop_free);
    const std::unique_ptr<pa_context, decltype(&pa_context_unref)> context(
        pa_context_new(pa_mainloop_get_api(loop.get()), "zuv-notch-ui call check"), pa_context_unref);
    pa_context_set_state_callback(context.get(), onContextState, &query);
    // NOAUTOSPAWN keeps the check from starting a sound server when none runs.
    if (pa_context_connect(context.get(), nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        query.fail(QStringLiteral("The sound server is not reachable: ") + pulseError(context.get()));
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (!query.done) {
        // pa_mainloop_prepare takes microseconds; with the default 500 ms wait, the first turn
        // gets about 500000.
        const auto left =
            std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            query.fail(QStringLiteral("The sound server did not answer within %1 ms").arg(wait.count()));
            break;
        }
        // One prepare, poll and dispatch per turn; the callbacks that update `query` run inside
        // dispatch.
        if (pa_mainloop_prepare(loop.get(), int(left.count())) < 0 || pa_mainloop_poll(loop.get()) < 0 ||
            pa_mainloop_dispatch(loop.get()) < 0) {
            query.fail(QStringLiteral("The sound server's connection failed"));
            break;
        }
    }
    // Cleared before disconnecting, so a state change during disconnect cannot write into `query`.
    pa_context_set_state_callback(context.get(), nullptr, nullptr);
    pa_context_disconnect(context.get());
    return query;
}

// A capture substream of any ALSA card in state RUNNING.
void probeAlsaCapture(const QString& asound, LinuxCallDetector::Probe* probe) {
    const QDir root(asound);
    if (!root.exists()) {
        probe->failures.append(QStringLiteral("No ALSA status under %1").arg(asound));
        return;
    }
    // Matches paths such as card0/pcm0c/sub0/status; the trailing "c" keeps only capture PCMs.
    for (const QString& card : root.entryList({QStringLiteral("card*")}, QDir::Dirs)) {
        const QDir cardDir(root.filePath(card));
        for (const QString& pcm : cardDir.entryList({QStringLiteral("pcm*c")}, QDir::Dirs)) {
            const QDir pcmDir(cardDir.filePath(pcm));
            for (const QString& sub : pcmDir.entryList({QStringLiteral("sub*")}, QDir::Dirs)) {
                QFile status(QDir(pcmDir.filePath(sub)).filePath(QStringLiteral("status")));
                // Unreadable status files are skipped, and the first RUNNING substream ends the
                // scan.
                if (status.open(QIODevice::ReadOnly) && status.readAll().contains("state: RUNNING")) {
                    probe->inUse = true;
                    probe->detail = status.fileName();
                    return;
                }
            }
        }
    }
}

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

bool allDigits(const char* text) {
    // An empty name gives false; "1234" gives true and "self" false.
    return *text && std::all_of(text, text + std::strlen(text), [](char c) { return std::isdigit(uchar(c)); });
}

std::string readLink(const std::string& path) {
    char target[512];
    const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
    // readlink does not NUL-terminate, so the length bounds the string; an error gives an empty
    // string, which matches no prefix.
    return length > 0 ? std::string(target, size_t(length)) : std::string();
}

// The nodes "<devices>/video<N>" that process `pid` holds open.
QStringList videoNodesHeldBy(const std::string& processDir, const std::string& videoPrefix) {
    QStringList nodes;
    const std::string fdDir = processDir + "/fd";
    const DirHandle fds(::opendir(fdDir.c_str()));
    if (!fds)
        return nodes;  // gone meanwhile, or not ours to read
    while (const dirent* entry = ::readdir(fds.get())) {
        // Skips "." and "..".
        if (!allDigits(entry->d_name))
            continue;
        const std::string target = readLink(fdDir + "/" + entry->d_name);
        // With the prefix "/dev/video", "/dev/video0" matches, while "/dev/video" fails the length
        // test and "/dev/videox" fails the digit test.
        if (target.size() > videoPrefix.size() && target.compare(0, videoPrefix.size(), videoPrefix) == 0 &&
            allDigits(target.c_str() + videoPrefix.size()))
            nodes.append(QString::fromStdString(target));
    }
    return nodes;
}

}  // namespace

LinuxCallDetector::LinuxCallDetector() : LinuxCallDetector(Paths(), &LinuxCallDetector::isV4L2CaptureNode) {
}

LinuxCallDetector::LinuxCallDetector(Paths paths, CaptureNodeTest isCaptureNode)
    : paths_(std::move(paths)), isCaptureNode_(std::move(isCaptureNode)) {
}

LinuxCallDetector::Probe LinuxCallDetector::probeMicrophone(const Paths& paths, std::chrono::milliseconds wait) {
    Probe probe;
    const PulseQuery query = askSoundServer(wait);
    // An answer from the sound server is final, even false; ALSA is read only when the query
    // failed.
    if (query.running) {
        probe.inUse = *query.running;
        probe.detail = query.source;
        return probe;
    }
    probe.failures.append(query.failure);
    probeAlsaCapture(paths.asound, &probe);
    return probe;
}

LinuxCallDetector::Probe LinuxCallDetector::probeCamera(const Paths& paths, const CaptureNodeTest& isCaptureNode) {
    Probe probe;
    const std::string procRoot = paths.proc.toStdString();
    const DirHandle proc(::opendir(procRoot.c_str()));
    if (!proc) {
        probe.failures.append(
            QStringLiteral("Could not list %1: %2").arg(paths.proc, QString::fromUtf8(strerror(errno))));
        return probe;
    }
    const std::string videoPrefix = paths.devices.toStdString() + "/video";
    // The detector's own process is skipped, so nodes it opens itself never count.
    const std::string self = std::to_string(::getpid());
    const uid_t user = ::getuid();
    while (const dirent* entry = ::readdir(proc.get())) {
        if (!allDigits(entry->d_name) || self == entry->d_name)
            continue;
        const std::string processDir = procRoot + "/" + entry->d_name;
        struct stat owner {};
        // Processes owned by other users, and processes gone since the listing, are skipped.
        if (::stat(processDir.c_str(), &owner) != 0 || owner.st_uid != user)
            continue;
        for (const QString& node : videoNodesHeldBy(processDir, videoPrefix)) {
            // The first capture node found ends the whole walk.
            if (isCaptureNode(node)) {
                probe.inUse = true;
                probe.detail = QStringLiteral("%1 held by process %2").arg(node, QString::fromUtf8(entry->d_name));
                return probe;
            }
        }
    }
    return probe;
}

bool LinuxCallDetector::isV4L2CaptureNode(const QString& node) {
    // O_NONBLOCK keeps the open from waiting on a busy device.
    const int fd = ::open(QFile::encodeName(node).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    v4l2_capability capability{};
    const bool answered = ::ioctl(fd, VIDIOC_QUERYCAP, &capability) == 0;
    ::close(fd);
    if (!answered)
        return false;
    // When V4L2_CAP_DEVICE_CAPS is set, device_caps describes this node rather than the whole
    // device, so a metadata node of a camera does not count as capture.
    const quint32 caps =
        capability.capabilities & V4L2_CAP_DEVICE_CAPS ? capability.device_caps : capability.capabilities;
    return caps & (V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_VIDEO_CAPTURE_MPLANE);
}

namespace {

// Made outside the coroutines: lambdas made inside a coroutine body have
// lost their captures under GCC 12.
QFuture<LinuxCallDetector::Probe> microphoneProbe(LinuxCallDetector::Paths paths) {
    return QtConcurrent::run(
        [paths] { return LinuxCallDetector::probeMicrophone(paths, LinuxCallDetector::soundServerWait); });
}

QFuture<LinuxCallDetector::Probe> cameraProbe(LinuxCallDetector::Paths paths,
                                              LinuxCallDetector::CaptureNodeTest isCaptureNode) {
    return QtConcurrent::run([paths, isCaptureNode] { return LinuxCallDetector::probeCamera(paths, isCaptureNode); });
}

}  // namespace

QCoro::Task<bool> LinuxCallDetector::isMicrophoneInUse() {
    const Probe probe = co_await microphoneProbe(paths_);
    co_return report(probe, "Microphone");
}

QCoro::Task<bool> LinuxCallDetector::isCameraInUse() {
    const Probe probe = co_await cameraProbe(paths_, isCaptureNode_);
    co_return report(probe, "Camera");
}

// loggedFailures_ lives per detector, so identical text is logged once, while text that differs,
// such as another error message, is logged again.
bool LinuxCallDetector::report(const Probe& probe, const char* device) {
    for (const QString& failure : probe.failures) {
        if (loggedFailures_.contains(failure))
            continue;
        loggedFailures_.insert(failure);
        qCWarning(lcCallDetector).noquote() << failure;
    }
    if (probe.inUse)
        qCDebug(lcCallDetector, "%s is in use (%s)", device, qUtf8Printable(probe.detail));
    return probe.inUse;
}
