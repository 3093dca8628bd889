#pragma once

#include <string>

// Why a request got no usable HTTP reply; the client turns each kind into
// its message for the user.
struct TransportError {
    enum class Kind { cannotConnect, heldByAnotherUser, timedOut, notHttp, network };

    Kind kind;
    // What went wrong in the system's words; for heldByAnotherUser, the uid
    // of the program that holds the port.
    std::string description;
};
