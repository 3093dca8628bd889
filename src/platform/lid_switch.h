#pragma once

// Whether the laptop's lid is shut, as the system reports it.
class LidSwitch {
public:
    virtual ~LidSwitch() = default;

    // False when the system cannot tell.
    virtual bool isClosed() const = 0;
};
