/*
 * Tests LinuxCallDetector's camera and microphone probes against fake directories and real
 * processes. Paths holds, in order, the process list folder, the ALSA status folder and the device
 * folder, and an empty entry is not used. A Probe reports inUse, a detail naming what was found,
 * and failures describing what could not be read. The camera is found in use when another process
 * of this user holds a video node open. The microphone is asked of the sound server first, and the
 * ALSA capture states are read when the server cannot be reached. A private PulseAudio daemon then
 * tests the sound-server path.
 */
#include "platform/linux_call_detector.h"

#include "support/log_capture.h"
#include "support/plain_file.h"
#include "support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

namespace {

using Probe = LinuxCallDetector::Probe;

// Points the sound-server client at a socket nobody serves while it lives.
class NoSoundServer {
public:
    // Saves the earlier value and points the client at a socket path inside a temporary folder
    // where nothing ever listens. The destructor puts the old value back.
    NoSoundServer() : old_(qgetenv("PULSE_SERVER")) {
        qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(dir_.filePath(QStringLiteral("none"))));
    }
    ~NoSoundServer() { qputenv("PULSE_SERVER", old_); }

private:
    QTemporaryDir dir_;
    QByteArray old_;
};

// A process of this user that holds `node` open until it is killed.
class NodeHolder {
public:
    // The shell opens the node on descriptor 3 and then execs sleep, so the same pid keeps holding
    // it. The printed "ready" lets the wait return once the open has happened, or after 5 seconds.
    explicit NodeHolder(const QString& node) {
        process_.start(QStringLiteral("/bin/sh"),
                       {QStringLiteral("-c"), QStringLiteral("exec 3<\"$1\"; echo ready; exec sleep 60"),
                        QStringLiteral("sh"), node});
        process_.waitForReadyRead(5000);
    }
    // Kills the process and waits for it, so its descriptor is gone before the next case or before
    // the temporary folder is removed.
    ~NodeHolder() {
        process_.kill();
        process_.waitForFinished();
    }
    qint64 pid() const { return process_.processId(); }

private:
    QProcess process_;
};

class CameraScan : public ::testing::Test {
protected:
    // Uses the real process list, no ALSA folder, and the temporary folder as the device folder.
    LinuxCallDetector::Paths paths() const { return {QStringLiteral("/proc"), QString(), devices.path()}; }
    // A plain file stands in for the device node. The capture test passed to scan decides whether
    // it counts as a camera.
    QString node(const QString& name) {
        const QString path = devices.filePath(name);
        writeFile(path, "fake device");
        return path;
    }
    // The default capture test accepts every node, so only the node's name and its holder decide
    // the result.
    Probe scan(LinuxCallDetector::CaptureNodeTest isCapture = [](const QString&) { return true; }) const {
        return LinuxCallDetector::probeCamera(paths(), isCapture);
    }

    QTemporaryDir devices;
};

TEST_F(CameraScan, FindsANodeHeldByAnotherProcessOfThisUser) {
    const NodeHolder holder(node(QStringLiteral("video3")));
    const Probe probe = scan();
    EXPECT_TRUE(probe.inUse);
    // The detail must end with the node's name and the holder's pid, for example "video3 held by
    // process 1234".
    EXPECT_TRUE(probe.detail.endsWith(QStringLiteral("video3 held by process %1").arg(holder.pid())))
        << probe.detail.toStdString();
    EXPECT_TRUE(probe.failures.isEmpty());
}

TEST_F(CameraScan, IgnoresNodesThatAreNotCaptureNodesOrNotVideoNodes) {
    const struct {
        const char* name;
        bool capture;
    } cases[] = {{"video0", false}, {"video", true}, {"video1.lock", true}, {"audio0", true}};
    for (const auto& held : cases) {
        const NodeHolder holder(node(QString::fromUtf8(held.name)));
        const bool capture = held.capture;
        EXPECT_FALSE(scan([capture](const QString&) { return capture; }).inUse) << held.name;
    }
}

// A descriptor held by the test process itself is not reported, even though the node is open.
TEST_F(CameraScan, ANodeThisProcessHoldsDoesNotCount) {
    QFile own(node(QStringLiteral("video0")));
    ASSERT_TRUE(own.open(QIODevice::ReadOnly));
    EXPECT_FALSE(scan().inUse);
}

// The real V4L2 check rejects both a regular file and a path that does not exist.
TEST_F(CameraScan, ARegularFileIsNoCaptureNode) {
    EXPECT_FALSE(LinuxCallDetector::isV4L2CaptureNode(node(QStringLiteral("video0"))));
    EXPECT_FALSE(LinuxCallDetector::isV4L2CaptureNode(devices.filePath(QStringLiteral("missing"))));
}

TEST_F(CameraScan, AnUnreadableProcessListCountsAsIdleAndIsLoggedOnce) {
    LogCapture log;
    // The process list points at a folder that does not exist. Two probes log only one warning,
    // and the camera counts as idle.
    LinuxCallDetector detector({devices.filePath(QStringLiteral("no-proc")), QString(), devices.path()},
                               [](const QString&) { return true; });
    EXPECT_FALSE(QCoro::waitFor(detector.isCameraInUse()));
    EXPECT_FALSE(QCoro::waitFor(detector.isCameraInUse()));
    const QStringList warnings = log.messages(QtWarningMsg, QStringLiteral("CallDetector"));
    ASSERT_EQ(warnings.size(), 1) << warnings.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(warnings.first().startsWith(QStringLiteral("Could not list "))) << warnings.first().toStdString();
}

// Without a sound server the ALSA capture substreams decide.
TEST(MicrophoneFallback, ReadsAlsaCaptureStates) {
    // Keeps the sound server unreachable, so each case is decided by the one status file written
    // under the fake ALSA folder.
    const NoSoundServer noServer;
    const struct {
        const char* status;
        const char* substream;
        bool inUse;
    } cases[] = {
        {"state: RUNNING\nowner_pid   : 42\n", "card0/pcm0c/sub0/status", true},
        {"state: RUNNING\n", "card1/pcm3c/sub1/status", true},
        {"state: PREPARED\n", "card0/pcm0c/sub0/status", false},
        {"closed\n", "card0/pcm0c/sub0/status", false},
        // Playback, not capture.
        {"state: RUNNING\n", "card0/pcm0p/sub0/status", false},
    };
    for (const auto& c : cases) {
        QTemporaryDir asound;
        writeFile(asound.filePath(QString::fromUtf8(c.substream)), c.status);
        const Probe probe =
            LinuxCallDetector::probeMicrophone({QString(), asound.path(), QString()}, std::chrono::milliseconds(500));
        EXPECT_EQ(probe.inUse, c.inUse) << c.substream << " " << c.status;
        // Even when ALSA settles the answer, the unreachable server is still reported as the one
        // failure.
        ASSERT_EQ(probe.failures.size(), 1);
        EXPECT_TRUE(probe.failures.first().startsWith(QStringLiteral("The sound server is not reachable: ")))
            << probe.failures.first().toStdString();
    }
}

TEST(MicrophoneFallback, NoSoundAtAllIsIdleAndLoggedOncePerCause) {
    const NoSoundServer noServer;
    LogCapture log;
    QTemporaryDir empty;
    // The ALSA folder does not exist, so both causes apply. Over two probes, each cause is warned
    // about once, server first.
    LinuxCallDetector detector({QString(), empty.filePath(QStringLiteral("asound")), QString()},
                               [](const QString&) { return false; });
    EXPECT_FALSE(QCoro::waitFor(detector.isMicrophoneInUse()));
    EXPECT_FALSE(QCoro::waitFor(detector.isMicrophoneInUse()));
    const QStringList warnings = log.messages(QtWarningMsg, QStringLiteral("CallDetector"));
    ASSERT_EQ(warnings.size(), 2) << warnings.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(warnings[0].startsWith(QStringLiteral("The sound server is not reachable: ")));
    EXPECT_TRUE(warnings[1].startsWith(QStringLiteral("No ALSA status under ")));
}

// A private PulseAudio daemon with a null source as microphone and a null
// sink whose monitor is another source.
class SoundServer : public ::testing::Test {
protected:
    // Skips when PulseAudio or pactl is missing. Otherwise it starts a daemon whose home, runtime
    // and config folders all lie in the temporary folder, with a socket there that accepts
    // anonymous clients, a null source testmic, and a null sink testout whose monitor source is
    // testout.monitor.
    void SetUp() override {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        if (daemon.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty())
            GTEST_SKIP() << "PulseAudio is not installed: the sound-server path is not tested here";
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME"})
            environment.insert(QString::fromUtf8(name), dir.path());
        socket = dir.filePath(QStringLiteral("native"));
        environment.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + socket);
        daemonProcess.setProcessEnvironment(environment);
        // -n skips the default setup script, so only the three listed modules load. No daemonizing
        // keeps the daemon a child of daemonProcess, so TearDown can kill it. An idle time of -1
        // keeps it running between probes.
        daemonProcess.start(
            daemon, {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                     QStringLiteral("--disable-shm=yes"), QStringLiteral("--use-pid-file=no"), QStringLiteral("-L"),
                     QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=") + socket,
                     QStringLiteral("-L"), QStringLiteral("module-null-source source_name=testmic"),
                     QStringLiteral("-L"), QStringLiteral("module-null-sink sink_name=testout")});
        // Polls pactl info for up to 10 seconds until the daemon answers, and skips with its error
        // output otherwise.
        if (!waitUntil([&] { return pactl({QStringLiteral("info")}); }, 10000))
            GTEST_SKIP() << "no PulseAudio daemon could run in this session: "
                         << daemonProcess.readAllStandardError().toStdString();
        // Points this process at the private daemon, so the detector's own client finds it.
        // TearDown restores the old value.
        oldServer = qgetenv("PULSE_SERVER");
        qputenv("PULSE_SERVER", environment.value(QStringLiteral("PULSE_SERVER")).toUtf8());
        recorder.setProcessEnvironment(environment);
    }
    void TearDown() override {
        recorder.kill();
        recorder.waitForFinished();
        daemonProcess.kill();
        daemonProcess.waitForFinished();
        qputenv("PULSE_SERVER", oldServer);
    }

    // Uses the daemon's environment, so pactl talks to the private socket and not to the session's
    // server.
    bool pactl(const QStringList& arguments) {
        QProcess process;
        process.setProcessEnvironment(daemonProcess.processEnvironment());
        process.start(QStringLiteral("pactl"), arguments);
        return process.waitForFinished(5000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }
    // Only waits for parecord to start. Callers then poll sourceRunning, because the stream starts
    // later.
    void record(const QString& source) {
        recorder.start(QStringLiteral("parecord"), {QStringLiteral("--device=") + source, QStringLiteral("/dev/null")});
        ASSERT_TRUE(recorder.waitForStarted());
    }
    // Empty paths leave no ALSA fallback, so only the sound server's answer counts.
    Probe probe() const { return LinuxCallDetector::probeMicrophone({}, LinuxCallDetector::soundServerWait); }
    // In pactl's short listing, a line holds the source name followed by a tab and ends with the
    // state. RUNNING there means some stream is recording from it.
    bool sourceRunning(const QString& source) {
        QProcess process;
        process.setProcessEnvironment(daemonProcess.processEnvironment());
        process.start(QStringLiteral("pactl"),
                      {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sources")});
        process.waitForFinished(5000);
        for (const QByteArray& line : process.readAllStandardOutput().split('\n'))
            if (line.contains(source.toUtf8() + '\t') && line.endsWith("RUNNING"))
                return true;
        return false;
    }

    QTemporaryDir dir;
    QString socket;
    QProcess daemonProcess;
    QProcess recorder;
    QByteArray oldServer;
};

TEST_F(SoundServer, TheDefaultSourceBeingRecordedIsAMicrophoneInUse) {
    ASSERT_TRUE(pactl({QStringLiteral("set-default-source"), QStringLiteral("testmic")}));
    // Before any recording, the idle probe must also come back without failures, which shows the
    // server was reached.
    Probe idle = probe();
    EXPECT_FALSE(idle.inUse);
    EXPECT_TRUE(idle.failures.isEmpty()) << idle.failures.join(QLatin1Char(' ')).toStdString();

    record(QStringLiteral("testmic"));
    ASSERT_TRUE(waitUntil([&] { return sourceRunning(QStringLiteral("testmic")); }, 5000));
    const Probe busy = probe();
    EXPECT_TRUE(busy.inUse);
    // The detail names the busy source.
    EXPECT_EQ(busy.detail, QStringLiteral("testmic"));
}

TEST_F(SoundServer, RecordingAnotherSourceOrAMonitorIsNoMicrophone) {
    ASSERT_TRUE(pactl({QStringLiteral("set-default-source"), QStringLiteral("testmic")}));
    record(QStringLiteral("testout.monitor"));
    ASSERT_TRUE(waitUntil([&] { return sourceRunning(QStringLiteral("testout.monitor")); }, 5000));
    // A recording of a source other than the default one does not count.
    EXPECT_FALSE(probe().inUse) << "the source being recorded is not the default one";

    // The server moves streams that sat on the old default; this one already
    // sits on the new one.
    ASSERT_TRUE(pactl({QStringLiteral("set-default-source"), QStringLiteral("testout.monitor")}));
    // Confirms that the recording is still running after the default changed, so the next probe
    // truly sees the monitor as both default and busy.
    ASSERT_TRUE(sourceRunning(QStringLiteral("testout.monitor")));
    EXPECT_FALSE(probe().inUse) << "a monitor records what is played";
}

}  // namespace
