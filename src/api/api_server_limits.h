#pragma once

#include <QtGlobal>

#include <chrono>

// Bounds that keep one misbehaving local client from holding the API hostage.
// Tests shorten the clocks; the app uses the defaults.
struct APIServerLimits {
    // How long a long poll waits for the app before it is answered 408.
    std::chrono::milliseconds connectionTimeout{std::chrono::seconds(300)};
    // How long a whole request may take to arrive, counted from the connection.
    std::chrono::milliseconds arrivalTimeout{std::chrono::seconds(10)};
    // How long a connection is drained after its reply, so unread request
    // bytes never turn our close into a reset that eats the reply.
    std::chrono::milliseconds lingerTimeout{std::chrono::seconds(1)};
    qsizetype maxRequestSize = 1'048'576;
    // Requests being read or waiting for the app; more are answered 503.
    int maxConnections = 128;
    // Open sockets of any kind, the ones still draining after their reply
    // included. Past this many, new clients wait in the kernel's queue.
    int maxOpenConnections = 256;
    int maxLongPolls = 64;
};
