#pragma once

#include "platform/call_detector.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

// The call detector of a Linux desktop. Microphone: the sound server's
// default source (not a monitor of an output) is RUNNING, asked through the
// PulseAudio protocol, which PipeWire also speaks, with a bounded wait; when
// no server answers, an ALSA capture substream RUNNING under /proc/asound.
// Camera: a process of this user, other than this one, holds a V4L2 capture
// node open. Every query runs on a worker thread; a query that fails answers
// "not in use" and is logged once per cause.
class LinuxCallDetector : public CallDetector {
public:
    // Where the system is read; tests point them at fixtures.
    struct Paths {
        QString proc = QStringLiteral("/proc");
        QString asound = QStringLiteral("/proc/asound");
        QString devices = QStringLiteral("/dev");
    };
    // Whether an open device node is a video capture node.
    using CaptureNodeTest = std::function<bool(const QString& node)>;

    // What one query found, and why parts of it could not be asked.
    struct Probe {
        bool inUse = false;
        QString detail;  // the device found in use, for the log
        QStringList failures;
    };

    static constexpr std::chrono::milliseconds soundServerWait{500};

    LinuxCallDetector();
    LinuxCallDetector(Paths paths, CaptureNodeTest isCaptureNode);

    QCoro::Task<bool> isMicrophoneInUse() override;
    QCoro::Task<bool> isCameraInUse() override;

    // The blocking queries behind the two answers.
    static Probe probeMicrophone(const Paths& paths, std::chrono::milliseconds wait);
    static Probe probeCamera(const Paths& paths, const CaptureNodeTest& isCaptureNode);
    // VIDIOC_QUERYCAP names a (multi-planar) video capture device.
    static bool isV4L2CaptureNode(const QString& node);

private:
    bool report(const Probe& probe, const char* device);

    Paths paths_;
    CaptureNodeTest isCaptureNode_;
    QSet<QString> loggedFailures_;
};
