#pragma once

#include "platform/lid_switch.h"

// A lid switch for tests: closed when the test says so.
class MemoryLidSwitch : public LidSwitch {
public:
    bool isClosed() const override { return closed_; }
    void setClosed(bool closed) { closed_ = closed; }

private:
    bool closed_ = false;
};
