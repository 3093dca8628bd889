#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fake_api_server.h"

// The request a run must send. Without a body the request must carry neither
// a body nor a Content-Type; with one, the parsed JSON must equal it.
struct ExpectedRequest {
    std::string method;
    std::string path;
    std::optional<nlohmann::json> body;
};

// The app's reply to a card it took.
inline const std::string kUpdated = R"({"status":"updated"})";
// What `notify` prints once the app took the card.
inline const std::string kNotificationSent = "✓ notification sent\n";

// The requests of a one-way card and of a question card.
ExpectedRequest overlay(nlohmann::json body);
ExpectedRequest chat(nlohmann::json body);

// One row of a command table: the arguments (the fake server's port is
// appended), the server's reply, the request expected (none: the run must not
// contact the server), and exactly what the run prints and returns.
struct CommandCase {
    std::string name;
    std::vector<std::string> arguments;
    FakeReply reply;
    std::optional<ExpectedRequest> request;
    std::string out;
    std::string err;
    int exitStatus = 0;
};

// Runs the case against a fresh fake server and checks every part of it.
void expectCommandCase(const CommandCase& testCase);

// The same for a table of cases, run a few at a time.
void expectCommandCases(const std::vector<CommandCase>& cases);

// A reply of the app: status 200 and the JSON body.
FakeReply ok(const std::string& body);
