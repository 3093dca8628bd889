#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>

// A listener on 127.0.0.1 held by a child process running as `uid`: what a
// program of another user that took a port first looks like. It accepts each
// connection as it comes, or leaves them all in its queue until asked what it
// received; either way it reads every connection to its end. The child makes
// raw system calls only, so it never touches Qt or the test's threads.
class UserListener {
public:
    enum class Accepting { atOnce, late };

    UserListener(uid_t uid, Accepting accepting);
    ~UserListener();
    UserListener(const UserListener&) = delete;
    UserListener& operator=(const UserListener&) = delete;

    // 0 when the child could not listen.
    std::uint16_t port() const { return port_; }

    // Accepts what still waits in the queue, reads it and stops listening.
    // The bytes all clients sent, or nothing when the child did not tell.
    std::optional<std::uint64_t> bytesReceived();

private:
    pid_t child_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
    std::uint16_t port_ = 0;
};
