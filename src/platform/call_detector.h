#pragma once

#include <qcoro/qcorotask.h>

// Whether the microphone or a camera is in use by some program, which the
// trigger engine takes for a call in progress. Answers may take a moment (the
// sound server, a scan of /proc), so they are awaited; they never fail: a
// query that fails answers "not in use".
class CallDetector {
public:
    virtual ~CallDetector() = default;

    virtual QCoro::Task<bool> isMicrophoneInUse() = 0;
    virtual QCoro::Task<bool> isCameraInUse() = 0;
};
