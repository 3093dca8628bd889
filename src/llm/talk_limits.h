#pragma once

#include <chrono>

// How long a composed message may take to reach the talk endpoint: a pause
// longer than `inactivity` between bytes, or more than `whole` in all, ends
// the request as a failure. A server that keeps trickling bytes is stopped
// by the second.
struct TalkLimits {
    std::chrono::milliseconds inactivity{60'000};
    std::chrono::milliseconds whole{60'000};
};
