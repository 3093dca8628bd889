#pragma once

#include <chrono>

// The pace of the games. Tests shorten these; the app uses the defaults.
struct GameTimings {
    std::chrono::milliseconds agentReplyDelay{500};
    std::chrono::milliseconds snakeStepInterval{200};
    std::chrono::milliseconds resultDelay{2000};
    std::chrono::milliseconds hangmanFirstPause{1000};
    std::chrono::milliseconds hangmanThinking{800};
    std::chrono::milliseconds hangmanPause{600};
};
