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
    const auto body = nlohmann::json::parse(actual.body, nullptr, false);
    EXPECT_EQ(body, *expected.body) << "sent: " << actual.body;
}

}  // namespace

void expectCommandCase(const CommandCase& testCase) {
    SCOPED_TRACE(testCase.name);
    FakeApiServer server(testCase.reply);
    const ZuvRun run = runZuv(withPort(testCase.arguments, server.port()));
    EXPECT_EQ(run.out, testCase.out);
    EXPECT_EQ(run.err, testCase.err);
    EXPECT_EQ(run.exitStatus, testCase.exitStatus);
    const auto requests = server.requests();
    if (!testCase.request) {
        EXPECT_TRUE(requests.empty());
        return;
    }
    ASSERT_EQ(requests.size(), 1u);
    expectRequest(requests.front(), *testCase.request, server.port());
}

FakeReply ok(const std::string& body) {
    return FakeReply::json(200, body);
}
