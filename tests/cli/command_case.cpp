/*
 * Runs a command-table row by starting a fresh fake API server with the row's reply, running zuv
 * with that server's port appended, and recording the output and the requests the server received.
 * Checking is separate from running, so a table can be run concurrently and then checked in order.
 * A row with a request must produce exactly one request with a matching method, path, Host header
 * and JSON body. A row without one must produce no requests at all.
 */
#include "command_case.h"

#include <gtest/gtest.h>

#include "zuv_process.h"

namespace {

void expectRequest(const RecordedRequest& actual, const ExpectedRequest& expected, int port) {
    EXPECT_EQ(actual.method, expected.method);
    EXPECT_EQ(actual.path, expected.path);
    EXPECT_EQ(actual.headers.count("host") ? actual.headers.at("host") : "", "127.0.0.1:" + std::to_string(port));
    if (!expected.body) {
        EXPECT_EQ(actual.headers.count("content-type"), 0u);
        EXPECT_EQ(actual.body, "");
        return;
    }
    EXPECT_EQ(actual.headers.count("content-type") ? actual.headers.at("content-type") : "", "application/json");
    // Parsing with exceptions turned off yields a discarded value for a body that is not JSON,
    // which then fails the comparison instead of throwing.
    const auto body = nlohmann::json::parse(actual.body, nullptr, false);
    EXPECT_EQ(body, *expected.body) << "sent: " << actual.body;
}

struct CaseOutcome {
    ZuvRun run;
    std::vector<RecordedRequest> requests;
    int port = 0;
};

// The port is copied out while the server is alive, because the server is destroyed when this
// function returns.
CaseOutcome runCase(const CommandCase& testCase) {
    FakeApiServer server(testCase.reply);
    CaseOutcome outcome;
    outcome.run = runZuv(withPort(testCase.arguments, server.port()));
    outcome.requests = server.requests();
    outcome.port = server.port();
    return outcome;
}

void checkOutcome(const CommandCase& testCase, const CaseOutcome& outcome) {
    SCOPED_TRACE(testCase.name);
    EXPECT_EQ(outcome.run.out, testCase.out);
    EXPECT_EQ(outcome.run.err, testCase.err);
    EXPECT_EQ(outcome.run.exitStatus, testCase.exitStatus);
    if (!testCase.request) {
        EXPECT_TRUE(outcome.requests.empty());
        return;
    }
    // The assertion returns from this function before front() is read when no request arrived.
    ASSERT_EQ(outcome.requests.size(), 1u);
    expectRequest(outcome.requests.front(), *testCase.request, outcome.port);
}

}  // namespace

ExpectedRequest overlay(nlohmann::json body) {
    return ExpectedRequest{"POST", "/overlay", std::move(body)};
}

ExpectedRequest chat(nlohmann::json body) {
    return ExpectedRequest{"POST", "/chat", std::move(body)};
}

void expectCommandCase(const CommandCase& testCase) {
    checkOutcome(testCase, runCase(testCase));
}

void expectCommandCases(const std::vector<CommandCase>& cases) {
    // Runs the cases concurrently but checks the outcomes afterwards in table order, so each
    // failure is traced with its case name.
    const auto outcomes = runConcurrently<CaseOutcome>(cases.size(), [&](std::size_t i) { return runCase(cases[i]); });
    for (std::size_t i = 0; i < cases.size(); ++i) {
        checkOutcome(cases[i], outcomes[i]);
    }
}

FakeReply ok(const std::string& body) {
    return FakeReply::json(200, body);
}
