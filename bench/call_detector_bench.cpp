// One call check as the trigger engine makes it before a firing: the
// microphone (the sound server's default source, else ALSA's capture states)
// and the camera (a scan of /proc for capture nodes held open). When
// PulseAudio is installed, a private daemon with a null source stands in for
// the desktop's sound server; otherwise the figures are those of a machine
// without one.

#include "platform/linux_call_detector.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

namespace {

void microphoneProbe(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(
            LinuxCallDetector::probeMicrophone(LinuxCallDetector::Paths(), LinuxCallDetector::soundServerWait));
}
BENCHMARK(microphoneProbe)->Unit(benchmark::kMicrosecond);

void cameraProbe(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(
            LinuxCallDetector::probeCamera(LinuxCallDetector::Paths(), &LinuxCallDetector::isV4L2CaptureNode));
}
BENCHMARK(cameraProbe)->Unit(benchmark::kMicrosecond);

// Both answers awaited from the main thread, worker hops included.
void awaitedCallCheck(benchmark::State& state) {
    LinuxCallDetector detector;
    for (auto _ : state) {
        benchmark::DoNotOptimize(QCoro::waitFor(detector.isMicrophoneInUse()));
        benchmark::DoNotOptimize(QCoro::waitFor(detector.isCameraInUse()));
    }
}
BENCHMARK(awaitedCallCheck)->Unit(benchmark::kMicrosecond);

// A sound server of the benchmark's own, for as long as it lives.
class PrivateSoundServer {
public:
    PrivateSoundServer() {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        if (daemon.isEmpty())
            return;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME"})
            environment.insert(QString::fromUtf8(name), dir_.path());
        const QString socket = dir_.filePath(QStringLiteral("native"));
        process_.setProcessEnvironment(environment);
        process_.start(daemon,
                       {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                        QStringLiteral("--use-pid-file=no"), QStringLiteral("-L"),
                        QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=") + socket,
                        QStringLiteral("-L"), QStringLiteral("module-null-source source_name=benchmic")});
        qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(socket));
        for (int tries = 0; tries < 1000 && !running_; ++tries) {
            QThread::msleep(10);
            running_ = QFile::exists(socket);
        }
    }
    ~PrivateSoundServer() {
        process_.kill();
        process_.waitForFinished();
    }
    bool running() const { return running_; }

private:
    QTemporaryDir dir_;
    QProcess process_;
    bool running_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(
        QStringLiteral("com.zuv-notch-ui.*.debug=false\ncom.zuv-notch-ui.*.warning=false"));
    const PrivateSoundServer soundServer;
    benchmark::AddCustomContext("sound server", soundServer.running() ? "private PulseAudio daemon" : "none");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
