/*
 * Tests the client's networking: refused connections and the default port, refusing to send to a
 * listener owned by another user, reading good and broken replies, a time-out that bounds each
 * silence, and the exact request bytes. Most cases run against a FakeApiServer through
 * expectCommandCase or expectCommandCases. Others use RefusingPort or UserListener directly.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "command_case.h"
#include "support/user_listener.h"
#include "zuv_process.h"

namespace {

using std::chrono::milliseconds;

const std::string kCollapsed = R"({"status":"collapsed"})";
const ExpectedRequest kCollapse{"POST", "/collapse", nlohmann::json::object()};

// The refusal message names the port that was dialled.
std::string cannotConnect(int port) {
    return "error: cannot connect to zuv-notch-ui — is the app running? (port " + std::to_string(port) + ")\n";
}

bool somethingListensOn(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // True only if a loopback connection to the port is accepted.
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

// The bytes go out at once and the connection then stays open. The client must therefore finish at
// Content-Length or detect a non-HTTP reply, not wait for the close.
FakeReply heldOpen(std::string bytes) {
    FakeReply reply = FakeReply::raw(std::move(bytes));
    reply.holdOpen = true;
    return reply;
}

// The refusing port is bound but not listening, so every request command's connect fails. All of
// them run in parallel and must print only the refusal line and exit with 1.
TEST(ZuvClient, EveryRequestCommandReportsARefusedConnection) {
    const RefusingPort refusing;
    const std::vector<std::vector<std::string>> commands = {
        {"notify", "hi"}, {"ask", "q"}, {"say", "hi"}, {"listen"},     {"game", "snake"},
        {"health"},       {"collapse"}, {"clear"},     {"characters"},
    };
    const auto runs = runConcurrently<ZuvRun>(
        commands.size(), [&](std::size_t i) { return runZuv(withPort(commands[i], refusing.port())); });
    for (std::size_t i = 0; i < commands.size(); ++i) {
        SCOPED_TRACE(commands[i].front());
        EXPECT_EQ(runs[i].out, "");
        EXPECT_EQ(runs[i].err, cannotConnect(refusing.port()));
        EXPECT_EQ(runs[i].exitStatus, 1);
    }
}

TEST(ZuvClient, DefaultPortIsNamedWhenTheAppIsNotRunning) {
    // Without --port the client dials 47037. If something already listens there, the connection
    // would not be refused, so the test is skipped.
    if (somethingListensOn(47037)) {
        GTEST_SKIP() << "the default port is in use on this machine";
    }
    const ZuvRun run = runZuv({"health"});
    EXPECT_EQ(run.err, cannotConnect(47037));
    EXPECT_EQ(run.exitStatus, 1);
}

// A program of another user that took the port first must get nothing from
// the user's scripts, not even a request line, nor answer them: not when it
// accepts at once, and not when it accepts only after the client looked.
TEST(ZuvClient, SendsNothingToAnotherUsersProgramOnThePort) {
    if (::getuid() != 0) {
        GTEST_SKIP() << "a listener of another user needs root to switch users";
    }
    const std::vector<std::vector<std::string>> commands = {
        {"notify", "hi", "-t", "2"}, {"ask", "Deploy to production?", "-t", "2"}, {"listen", "-t", "2"}, {"health"}};
    // The client's check must hold whether the stranger accepts before or after the client looks
    // at the port.
    for (const auto accepting : {UserListener::Accepting::late, UserListener::Accepting::atOnce}) {
        SCOPED_TRACE(accepting == UserListener::Accepting::late ? "accepting late" : "accepting at once");
        // The listener runs as uid 65534, which the expected message names.
        UserListener stranger(65534, accepting);
        ASSERT_NE(stranger.port(), 0);
        const auto runs = runConcurrently<ZuvRun>(
            commands.size(), [&](std::size_t i) { return runZuv(withPort(commands[i], stranger.port())); });
        for (std::size_t i = 0; i < commands.size(); ++i) {
            SCOPED_TRACE(commands[i].front());
            EXPECT_EQ(runs[i].out, "");
            EXPECT_EQ(runs[i].err, "error: port " + std::to_string(stranger.port()) +
                                       " is held by another user's program (uid 65534), not by zuv-notch-ui — "
                                       "refusing to send to it\n");
            EXPECT_EQ(runs[i].exitStatus, 1);
        }
        // The stranger got no bytes at all, not even a request line.
        EXPECT_EQ(stranger.bytesReceived(), 0u);
    }
}

// The user's own program gets the request however late it accepts.
TEST(ZuvClient, SendsToTheUsersOwnProgramOnThePort) {
    for (const auto accepting : {UserListener::Accepting::late, UserListener::Accepting::atOnce}) {
        SCOPED_TRACE(accepting == UserListener::Accepting::late ? "accepting late" : "accepting at once");
        UserListener own(::getuid(), accepting);
        ASSERT_NE(own.port(), 0);
        // The listener never replies, so the run ends at the 0.3-second time-out, reported in
        // whole seconds as "0s".
        const ZuvRun run = runZuv(withPort({"collapse", "--timeout", "0.3"}, own.port()));
        EXPECT_EQ(run.err, "error: request timed out after 0s\n");
        // A missing count is treated as zero bytes and fails, so the request must actually have
        // reached the listener.
        EXPECT_GT(own.bytesReceived().value_or(0), 0u);
    }
}

// Replies the client must read, and replies it must refuse with the right
// message. Time-outs are generous where the case must end without one.
TEST(ZuvClient, ReadsRepliesAndReportsBrokenOnes) {
    // The head has neither Content-Length nor the blank line, so each row adds its own. Rows cover
    // bodies read to the close, bodies cut at Content-Length, bare line feeds, non-UTF-8 bodies
    // read as empty, replies that are not HTTP, closes at each stage, and bad or conflicting
    // lengths.
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
    // One case per row.
    // clang-format off
    const std::vector<CommandCase> cases = {
        {"reply read to the end of the connection", {"collapse", "--json"},
         FakeReply::raw("HTTP/1.1 200 OK\r\n\r\n" + kCollapsed), kCollapse, kCollapsed + "\n", "", 0},
        {"bytes past Content-Length are not the body", {"collapse", "--json"},
         FakeReply::raw(head + "Content-Length: 2\r\n\r\n{}trailing"), kCollapse, "{}\n", "", 0},
        {"done at Content-Length, without waiting for the close", {"collapse", "--json", "--timeout", "20"},
         heldOpen(head + "content-length: 2\r\n\r\n{}"), kCollapse, "{}\n", "", 0},
        {"bare line feeds and no reason phrase", {"collapse"},
         FakeReply::raw("HTTP/1.0 200\nContent-Length: 22\n\n" + kCollapsed), kCollapse, "✓ card collapsed\n", "", 0},
        {"body that is not UTF-8 arrives empty", {"collapse", "--json"},
         FakeReply::raw(head + "Content-Length: 3\r\n\r\n{\xff}"), kCollapse, "\n", "", 0},
        {"with its real status", {"collapse"}, FakeReply::raw("HTTP/1.1 500 Oops\r\nContent-Length: 2\r\n\r\n\xc3\x28"),
         kCollapse, "", "error: server returned 500: \n", 1},
        {"not HTTP", {"collapse"}, FakeReply::raw("hello there\r\n"), kCollapse, "",
         "error: no HTTP response received\n", 1},
        {"not HTTP, noticed while the peer stays connected", {"collapse", "--timeout", "20"},
         heldOpen("SSH-2.0-OpenSSH_9.2\r\n"), kCollapse, "", "error: no HTTP response received\n", 1},
        {"malformed status line", {"collapse"}, FakeReply::raw("HTTP/1.1 OK\r\n\r\n"), kCollapse, "",
         "error: no HTTP response received\n", 1},
        {"closed before any byte", {"collapse"}, FakeReply::raw(""), kCollapse, "",
         "error: network error: connection closed without a reply\n", 1},
        {"closed inside the headers", {"collapse"}, FakeReply::raw(head + "Content-Le"), kCollapse, "",
         "error: network error: connection closed before the reply headers were complete\n", 1},
        {"closed inside the body", {"collapse"}, FakeReply::raw(head + "Content-Length: 50\r\n\r\n{\"status\""),
         kCollapse, "", "error: network error: connection closed before the reply body was complete\n", 1},
        {"bad Content-Length", {"collapse"}, FakeReply::raw(head + "Content-Length: -4\r\n\r\n{}"), kCollapse, "",
         "error: network error: reply has an invalid Content-Length\n", 1},
        {"conflicting Content-Length", {"collapse"},
         FakeReply::raw(head + "Content-Length: 2\r\nContent-Length: 3\r\n\r\n{} "), kCollapse, "",
         "error: network error: reply has an invalid Content-Length\n", 1},
    };
    // clang-format on
    expectCommandCases(cases);
}

// The time-out bounds each silence, not the whole exchange: a reply that
// trickles in with short pauses is read even when it takes longer in total.
TEST(ZuvClient, TimeOutIsForSilenceNotForTheWholeReply) {
    const auto pause = milliseconds(300);
    // The four pieces each come after 300 ms, about 1.2 s in all against a 1 s time-out. No single
    // gap reaches 1 s, so the reply is read. Content-Length 22 is the length of
    // {"status":"collapsed"}.
    FakeReply trickle{{{pause, "HTTP/1.1 200 OK\r\nContent-Length: 22\r\n"},
                       {pause, "\r\n{\"status\""},
                       {pause, ":\"collapsed\""},
                       {pause, "}"}},
                      false};
    expectCommandCase(
        {"trickled reply", {"collapse", "--json", "--timeout", "1"}, trickle, kCollapse, kCollapsed + "\n", "", 0});
}

// The reported seconds are truncated, so 1.6 gives 1 and 0.3 gives 0. ask uses the generic
// time-out message for silence, and health always waits 5 s whatever --timeout says.
TEST(ZuvClient, SilentServerTimesOut) {
    // One case per row.
    // clang-format off
    const std::vector<CommandCase> cases = {
        {"whole seconds cut toward zero", {"collapse", "--timeout", "1.6"}, FakeReply::silent(), kCollapse, "",
         "error: request timed out after 1s\n", 1},
        {"below one second", {"listen", "-t", "0.3"}, FakeReply::silent(), ExpectedRequest{"GET", "/listen", {}}, "",
         "error: request timed out after 0s\n", 1},
        {"a long poll's own message is for the app's 408 only", {"ask", "Q", "--timeout", "0.3"},
         FakeReply::silent(), ExpectedRequest{"POST", "/chat", nlohmann::json{{"message", "Q"}}}, "",
         "error: request timed out after 0s\n", 1},
        {"health waits five seconds whatever the option says", {"health", "--timeout", "0.2"}, FakeReply::silent(),
         ExpectedRequest{"GET", "/health", {}}, "", "error: request timed out after 5s\n", 1},
    };
    // clang-format on
    expectCommandCases(cases);
}

// Bodies go out byte for byte as the app will read them; GET carries none.
TEST(ZuvClient, RequestBytes) {
    // One server serves three runs in turn. Their output is ignored, since only the recorded
    // request bytes are checked.
    FakeApiServer server(FakeReply::json(200, kCollapsed));
    for (const char* command : {"collapse", "clear"}) {
        runZuv(withPort({command}, server.port()));
    }
    runZuv(withPort({"health"}, server.port()));
    const auto requests = server.requests();
    // The server takes one connection at a time and the runs are sequential, so the requests are
    // stored in run order: collapse, clear, health.
    ASSERT_EQ(requests.size(), 3u);
    for (int i = 0; i < 2; ++i) {
        // Each POST sends the two-byte body "{}" with matching content-type and content-length
        // headers.
        EXPECT_EQ(requests[i].body, "{}");
        EXPECT_EQ(requests[i].headers.at("content-type"), "application/json");
        EXPECT_EQ(requests[i].headers.at("content-length"), "2");
    }
    // The health GET carries no body headers and no Origin header.
    EXPECT_EQ(requests[2].headers.count("content-length"), 0u);
    EXPECT_EQ(requests[2].headers.count("content-type"), 0u);
    EXPECT_EQ(requests[2].headers.count("origin"), 0u);
}

}  // namespace
