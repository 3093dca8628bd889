#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// One request as the fake server read it. Header names are lowercased.
struct RecordedRequest {
    std::string method;
    std::string path;
    std::map<std::string, std::string> headers;
    std::string body;
};

// What the fake server sends on every connection: pieces of raw bytes, each
// after its delay, then it closes (or, with holdOpen, keeps the connection
// open and silent until the server stops).
struct FakeReply {
    struct Piece {
        std::chrono::milliseconds delay;
        std::string bytes;
    };
    std::vector<Piece> pieces;
    bool holdOpen = false;

    // A reply shaped like the app's: JSON body, length, close.
    static FakeReply json(int status, const std::string& body);
    static FakeReply raw(std::string bytes);
    static FakeReply silent();
};

// A loopback HTTP server on its own thread standing in for the app's API.
// It reads each request whole (by Content-Length), records it and answers
// with the configured reply.
class FakeApiServer {
public:
    explicit FakeApiServer(FakeReply reply);
    ~FakeApiServer();
    FakeApiServer(const FakeApiServer&) = delete;
    FakeApiServer& operator=(const FakeApiServer&) = delete;

    int port() const { return port_; }
    std::vector<RecordedRequest> requests() const;

private:
    void serve();
    void answer(int connection);
    bool readRequest(int connection, RecordedRequest& request);
    bool waitReadable(int fd, int timeoutMs) const;

    FakeReply reply_;
    int listener_ = -1;
    int stopPipe_[2] = {-1, -1};
    int port_ = 0;
    mutable std::mutex mutex_;
    std::vector<RecordedRequest> requests_;
    std::thread thread_;
};

// A loopback port that refuses connections: bound for as long as the object
// lives but never listening, so no other program can take it meanwhile.
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};
