/*
 * Runs a small HTTP server on a loopback port for the tests, on a background thread that the
 * constructor starts. serve takes one connection at a time and hands it to answer. answer reads
 * one request through readRequest, appends it under mutex_ to the list that requests() copies out,
 * and then sends the reply pieces. Every blocking wait goes through waitReadable, which also
 * watches the read end of stopPipe_. The destructor closes the write end, so each wait returns
 * false and the thread ends before it is joined. RefusingPort uses the same bind helper but never
 * listens.
 */
#include "fake_api_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace {

// Only the statuses the tests use get their usual phrase; any other code gets the generic word, so
// 500 gives the status line "HTTP/1.1 500 Status".
std::string reasonPhrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 400:
            return "Bad Request";
        case 404:
            return "Not Found";
        case 408:
            return "Request Timeout";
        default:
            return "Status";
    }
}

std::string lowercased(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            // ASCII only: 'A' (65) plus 32 is 'a' (97). Bytes outside A to Z, including non-ASCII
            // ones, stay as they are.
            c = static_cast<char>(c + 32);
        }
    }
    return text;
}

// sin_port is left at zero, so the kernel picks a free port; getsockname then writes that port
// back through the reference. The caller owns the returned descriptor.
int boundLoopbackSocket(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        throw std::runtime_error("cannot bind a loopback socket");
    }
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

void sendAll(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL stops a client that has already closed from raising SIGPIPE in the test
        // process. A failed or zero-byte send silently drops the rest of the bytes.
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return;
        }
        sent += static_cast<std::size_t>(n);
    }
}

}  // namespace

FakeReply FakeReply::json(int status, const std::string& body) {
    // Content-Length counts the body's bytes, so json(408, "{}") gives "HTTP/1.1 408 Request
    // Timeout" with "Content-Length: 2".
    return raw("HTTP/1.1 " + std::to_string(status) + " " + reasonPhrase(status) +
               "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\nConnection: close\r\nAccess-Control-Allow-Origin: *\r\n\r\n" + body);
}

FakeReply FakeReply::raw(std::string bytes) {
    // A single piece with zero delay, which answer sends without waiting.
    return FakeReply{{{std::chrono::milliseconds(0), std::move(bytes)}}, false};
}

FakeReply FakeReply::silent() {
    // With no pieces and holdOpen set, the server records the request, sends nothing and keeps the
    // connection until the client closes or the server stops. The time-out tests rely on this.
    return FakeReply{{}, true};
}

FakeApiServer::FakeApiServer(FakeReply reply) : reply_(std::move(reply)) {
    listener_ = boundLoopbackSocket(port_);
    // A backlog of 16 lets concurrent clients queue while serve handles them one by one.
    if (::listen(listener_, 16) != 0 || ::pipe2(stopPipe_, O_CLOEXEC) != 0) {
        throw std::runtime_error("cannot start the fake API server");
    }
    // The thread starts only after the listener and the pipe exist, so serve never polls an unset
    // descriptor.
    thread_ = std::thread(&FakeApiServer::serve, this);
}

FakeApiServer::~FakeApiServer() {
    ::close(stopPipe_[1]);
    // Closing the write end first makes the read end report hang-up, which wakes every
    // waitReadable. The join must come before the other closes, so the thread never polls or
    // accepts on a closed descriptor.
    thread_.join();
    ::close(stopPipe_[0]);
    ::close(listener_);
}

std::vector<RecordedRequest> FakeApiServer::requests() const {
    // The copy is made under the lock, so a test can read the list while the serving thread
    // appends to it.
    std::lock_guard lock(mutex_);
    return requests_;
}

void FakeApiServer::serve() {
    while (waitReadable(listener_, -1)) {
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) {
            // A failed accept, such as a client that has already left, just goes back to waiting.
            continue;
        }
        // Connections are served in turn, so one held open delays later ones until its client
        // closes.
        answer(connection);
        ::close(connection);
    }
}

void FakeApiServer::answer(int connection) {
    RecordedRequest request;
    // A peer that closes before sending a whole request, or a stop, leaves nothing recorded and no
    // reply.
    if (!readRequest(connection, request)) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        // The request is recorded before any reply byte is sent.
        requests_.push_back(request);
    }
    for (const auto& piece : reply_.pieces) {
        // With fd -1 this polls only the stop pipe for the piece's delay in milliseconds. A
        // timeout lets the piece go out; a stop drops the remaining pieces.
        if (piece.delay.count() > 0 && !waitReadable(-1, static_cast<int>(piece.delay.count()))) {
            return;
        }
        sendAll(connection, piece.bytes);
    }
    if (reply_.holdOpen) {
        // Until the test ends or the client gives up and closes.
        char byte;
        // Reads and discards bytes until the client closes (recv returns 0), recv fails, or the
        // server stops.
        while (waitReadable(connection, -1) && ::recv(connection, &byte, 1, 0) > 0) {
        }
    }
}

bool FakeApiServer::readRequest(int connection, RecordedRequest& request) {
    std::string data;
    std::size_t headEnd = std::string::npos;
    std::size_t contentLength = 0;
    char buffer[4096];
    // contentLength stays 0 until the head is parsed, so the loop first looks for the blank line
    // and then waits for headEnd plus contentLength bytes.
    while (headEnd == std::string::npos || data.size() < headEnd + contentLength) {
        if (!waitReadable(connection, -1)) {
            return false;
        }
        const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0) {
            return false;
        }
        data.append(buffer, static_cast<std::size_t>(n));
        // Once the head has been parsed, later chunks only add body bytes; before that, reading
        // goes on until "\r\n\r\n" appears.
        if (headEnd != std::string::npos || (headEnd = data.find("\r\n\r\n")) == std::string::npos) {
            continue;
        }
        // headEnd now points at the first body byte. For "GET / HTTP/1.1\r\n\r\n" the blank line
        // starts at 14, so headEnd is 18.
        headEnd += 4;
        std::size_t lineStart = data.find("\r\n") + 2;
        const std::string requestLine = data.substr(0, lineStart - 2);
        const auto firstBlank = requestLine.find(' ');
        request.method = requestLine.substr(0, firstBlank);
        // The path lies between the first and last spaces: "POST /game HTTP/1.1" gives method
        // "POST" and path "/game".
        request.path = requestLine.substr(firstBlank + 1, requestLine.rfind(' ') - firstBlank - 1);
        // headEnd - 2 is where the blank line's own "\r\n" starts, so the loop stops before the
        // empty line.
        while (lineStart < headEnd - 2) {
            const auto lineEnd = data.find("\r\n", lineStart);
            const std::string line = data.substr(lineStart, lineEnd - lineStart);
            const auto colon = line.find(':');
            // Skips spaces after the colon. The clamp turns a value that is empty or all spaces
            // into size(), so substr returns "".
            const auto valueStart = std::min(line.find_first_not_of(' ', colon + 1), line.size());
            // A repeated header name keeps only its last value.
            request.headers[lowercased(line.substr(0, colon))] = line.substr(valueStart);
            lineStart = lineEnd + 2;
        }
        if (request.headers.count("content-length")) {
            contentLength = std::stoul(request.headers["content-length"]);
        }
    }
    // Bytes past Content-Length that arrived in the same read are dropped.
    request.body = data.substr(headEnd, contentLength);
    return true;
}

// Waits for the descriptor (or only for the time, with fd -1); false once the
// server is told to stop.
bool FakeApiServer::waitReadable(int fd, int timeoutMs) const {
    // The stop pipe is always at index 0. When fd is -1, nfds is 1, so only the pipe is polled.
    pollfd watched[2] = {{stopPipe_[0], POLLIN, 0}, {fd, POLLIN, 0}};
    int ready;
    do {
        ready = ::poll(watched, fd >= 0 ? 2 : 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    // Only the stop pipe decides the result: the descriptor being ready and a plain timeout both
    // return true.
    return watched[0].revents == 0;
}

RefusingPort::RefusingPort() {
    // The port is bound but not listening, so loopback connections to it are refused while it
    // stays reserved.
    fd_ = boundLoopbackSocket(port_);
}

RefusingPort::~RefusingPort() {
    ::close(fd_);
}
