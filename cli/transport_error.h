#pragma once

#include <string>

// Why a request got no usable HTTP reply; the client turns each kind into
// its message for the user.
struct TransportError {
    enum class Kind { cannotConnect, timedOut, notHttp, network };

    Kind kind;
    std::string description;
};
