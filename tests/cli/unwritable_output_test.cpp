#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "command_case.h"
#include "zuv_process.h"

namespace {

// A command that prints when it succeeds, and the app's reply that makes it
// succeed.
struct PrintingCommand {
    std::string name;
    std::vector<std::string> arguments;
    FakeReply reply;
};

// Far more text than standard output buffers, so a write fails before the
// final flush does.
std::string manyCharacters() {
    nlohmann::json characters = nlohmann::json::array();
    for (int i = 0; i < 400; ++i) {
        characters.push_back({{"name", "Character " + std::to_string(i)}, {"faces", {"happy", "angry"}}});
    }
    return characters.dump();
}

const std::vector<PrintingCommand>& printingCommands() {
    // One command per row.
    // clang-format off
    static const std::vector<PrintingCommand> commands = {
        {"notify", {"notify", "Hi"}, ok(kUpdated)},
        {"say", {"say", "Hi"}, ok(kUpdated)},
        {"ask", {"ask", "Deploy?"}, ok(R"({"status":"answered","answer":"Yes"})")},
        {"listen", {"listen"}, ok(R"({"status":"received","message":"hi there"})")},
        {"listen json", {"listen", "--json"}, ok(R"({"status":"received","message":"hi there"})")},
        {"game", {"game", "snake"}, ok(R"({"status":"completed","result":"Score: 3"})")},
        {"health", {"health"}, ok(R"({"status":"ok","port":47037,"games":["snake"]})")},
        {"characters", {"characters"}, ok(R"([{"name":"Zuv","accent_hex":"#7FD6FF","faces":["happy"]}])")},
        {"characters longer than the buffer", {"characters"}, ok(manyCharacters())},
        {"collapse", {"collapse"}, ok(R"({"status":"collapsed"})")},
        {"clear", {"clear"}, ok(R"({"status":"cleared"})")},
        {"help", {"help"}, ok("{}")},
        {"version", {"version"}, ok("{}")},
    };
    // clang-format on
    return commands;
}

std::vector<ZuvRun> runPrintingCommands(ZuvOutput output) {
    const auto& commands = printingCommands();
    return runConcurrently<ZuvRun>(commands.size(), [&](std::size_t i) {
        FakeApiServer server(commands[i].reply);
        return runZuv(withPort(commands[i].arguments, server.port()), output);
    });
}

std::string writeError(int error) {
    return "error: could not write the output: " + std::string(std::strerror(error)) + "\n";
}

// `zuv listen > answer.txt` on a full disk must not lose the user's message
// and report success: the run says why the text was lost and fails.
TEST(UnwritableOutput, FullDiskOrClosedOutputFailsWithTheReason) {
    const std::pair<ZuvOutput, int> outputs[] = {{ZuvOutput::full, ENOSPC}, {ZuvOutput::closed, EBADF}};
    for (const auto& [output, error] : outputs) {
        const auto runs = runPrintingCommands(output);
        for (std::size_t i = 0; i < runs.size(); ++i) {
            SCOPED_TRACE(printingCommands()[i].name + ", " + std::strerror(error));
            EXPECT_EQ(runs[i].err, writeError(error));
            EXPECT_EQ(runs[i].exitStatus, 1);
        }
    }
}

// A reader that went away may end the run quietly, but a script must never
// read it as a success, whatever the parent did with SIGPIPE.
TEST(UnwritableOutput, GoneReaderIsNeverASuccess) {
    for (const auto output : {ZuvOutput::readerGone, ZuvOutput::readerGoneIgnoringSigpipe}) {
        const auto runs = runPrintingCommands(output);
        for (std::size_t i = 0; i < runs.size(); ++i) {
            SCOPED_TRACE(printingCommands()[i].name + (output == ZuvOutput::readerGone ? "" : ", SIGPIPE ignored"));
            EXPECT_NE(runs[i].exitStatus, 0);
            EXPECT_TRUE(runs[i].err.empty() || runs[i].err == writeError(EPIPE)) << runs[i].err;
        }
    }
}

}  // namespace
