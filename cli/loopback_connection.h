#pragma once

#include <string>
#include <string_view>

#include "http_reply_parser.h"

// One TCP connection to 127.0.0.1 that sends one request and reads one reply;
// to a server that another user's process holds it sends nothing. Every wait
// (connecting, sending, each read) is bounded by the inactivity time-out, so a
// long poll may take as long as the server stays silent for less than that.
// Throws TransportError.
class LoopbackConnection {
public:
    LoopbackConnection(int port, double inactivityTimeoutSeconds);
    ~LoopbackConnection();
    LoopbackConnection(const LoopbackConnection&) = delete;
    LoopbackConnection& operator=(const LoopbackConnection&) = delete;

    HttpReplyParser exchange(std::string_view request);

private:
    void connectToPort(int port);
    void refuseAnotherUsersServer();
    void sendAll(std::string_view bytes);
    HttpReplyParser receiveReply();
    void waitFor(short events);

    int fd_ = -1;
    double timeoutSeconds_;
};
