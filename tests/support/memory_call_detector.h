#pragma once

#include "platform/call_detector.h"

// A call detector for tests: devices are in use when the test says so, and
// it counts the questions it was asked.
class MemoryCallDetector : public CallDetector {
public:
    QCoro::Task<bool> isMicrophoneInUse() override {
        ++microphoneQueries;
        co_return microphoneInUse;
    }
    QCoro::Task<bool> isCameraInUse() override {
        ++cameraQueries;
        co_return cameraInUse;
    }

    bool microphoneInUse = false;
    bool cameraInUse = false;
    int microphoneQueries = 0;
    int cameraQueries = 0;
};
