/*
 * Checks how the command line is read. Runs that end before any request are compared on standard
 * output, standard error and exit status. Card commands show their parsing through the request
 * body sent to a fake server. A real fake server is used to check which port option wins.
 */
#include <gtest/gtest.h>

#include "command_case.h"
#include "help_text_fixture.h"
#include "zuv_process.h"

namespace {

// The expected output of a run that never contacts a server.
struct OfflineCase {
    std::vector<std::string> arguments;
    std::string out;
    std::string err;
    int exitStatus;
};

// Also printed when a word meant as the message is swallowed, either as the value of --json or
// after a lone "--".
const std::string kNotifyUsage =
    "error: notify requires a message.\n\n"
    "Usage: zuv notify \"message\" [--name NAME] [--color HEX] [--accent HEX]\n";

// Runs that end before any request: the texts, the option checks that come
// before dispatch, and unknown words.
TEST(ZuvArguments, RunsThatNeedNoServer) {
    // The help text is read from the fixture file and compared byte for byte. In these rows, help
    // and version words match in any case, a leading dash option or flag prints help, and --port
    // and --timeout are checked even for help and version, with the port checked first. The port
    // must be a whole number from 1 to 65535 with no spaces and at most a "+" sign. The timeout
    // must be a positive number, which may be inf or a hex float, while 1e-999 is rejected. A flag
    // left without a value is checked as "true".
    const std::string help = expectedHelpText();
    // What every version spelling prints.
    const std::string version = "zuv 2.0.0\n";
    // One case per row.
    // clang-format off
    const std::vector<OfflineCase> cases = {
        {{}, help, "", 0},
        {{"help"}, help, "", 0},
        {{"HELP"}, help, "", 0},
        {{"--help"}, help, "", 0},
        {{"-h"}, help, "", 0},
        {{"-x"}, help, "", 0},
        {{"--port", "5000", "health"}, help, "", 0},
        {{"-h", "--port", "0"}, help, "", 0},
        {{"version"}, version, "", 0},
        {{"--version"}, version, "", 0},
        {{"-v"}, version, "", 0},
        {{"-V"}, version, "", 0},
        {{"help", "--port", "0"}, "", "error: invalid port: 0\n", 1},
        {{"help", "--port", "65536"}, "", "error: invalid port: 65536\n", 1},
        {{"help", "--port", "-1"}, "", "error: invalid port: -1\n", 1},
        {{"help", "--port", " 80"}, "", "error: invalid port:  80\n", 1},
        {{"help", "--port", "80 "}, "", "error: invalid port: 80 \n", 1},
        {{"help", "--port", "+-80"}, "", "error: invalid port: +-80\n", 1},
        {{"help", "--port", "8o"}, "", "error: invalid port: 8o\n", 1},
        {{"help", "--port", "99999999999999999999"}, "", "error: invalid port: 99999999999999999999\n", 1},
        {{"version", "-p", "1.5"}, "", "error: invalid port: 1.5\n", 1},
        {{"notify", "--port"}, "", "error: invalid port: true\n", 1},
        {{"help", "--port", "0", "--timeout", "0"}, "", "error: invalid port: 0\n", 1},
        {{"bogus", "--port", "0"}, "", "error: invalid port: 0\n", 1},
        {{"help", "--timeout", "0"}, "", "error: invalid timeout: 0\n", 1},
        {{"help", "--timeout", "nan"}, "", "error: invalid timeout: nan\n", 1},
        {{"help", "--timeout", "-2"}, "", "error: invalid timeout: -2\n", 1},
        {{"help", "--timeout", " 2"}, "", "error: invalid timeout:  2\n", 1},
        {{"help", "--timeout", "2s"}, "", "error: invalid timeout: 2s\n", 1},
        {{"help", "--timeout", ""}, "", "error: invalid timeout: \n", 1},
        {{"help", "-t", "1e-999"}, "", "error: invalid timeout: 1e-999\n", 1},
        {{"listen", "--timeout"}, "", "error: invalid timeout: true\n", 1},
        {{"help", "--timeout", "2.5"}, help, "", 0},
        {{"help", "--timeout", "inf"}, help, "", 0},
        {{"help", "--timeout", "0x1p-2"}, help, "", 0},
        {{"help", "--port", "+8080", "-t", "1e999"}, help, "", 0},
        {{"bogus"}, help, "unknown command: bogus\n", 1},
        {{"BoGuS", "x"}, help, "unknown command: bogus\n", 1},
        {{"ÄRGER"}, help, "unknown command: ärger\n", 1},
        {{"\xff"}, help, "unknown command: \xef\xbf\xbd\n", 1},
        {{"--json"}, help, "", 0},
    };
    // clang-format on
    const auto runs = runConcurrently<ZuvRun>(cases.size(), [&](std::size_t i) { return runZuv(cases[i].arguments); });
    // The runs finished concurrently, so results are matched to cases by index.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        std::string trace;
        for (const auto& argument : cases[i].arguments) {
            // Each argument is bracketed so that empty or space-padded values such as " 80" show
            // up in a failure trace.
            trace += "[" + argument + "] ";
        }
        SCOPED_TRACE(trace);
        EXPECT_EQ(runs[i].out, cases[i].out);
        EXPECT_EQ(runs[i].err, cases[i].err);
        EXPECT_EQ(runs[i].exitStatus, cases[i].exitStatus);
    }
}

// How flags, their values and positionals are told apart, seen in the
// request that a card command sends.
TEST(ZuvArguments, FlagsAndPositionalsReachTheRequest) {
    // One case per row.
    // clang-format off
    const std::vector<CommandCase> cases = {
        {"command word is lowercased", {"NOTIFY", "hi"}, ok(kUpdated),
         overlay({{"message", "hi"}}), kNotificationSent, "", 0},
        {"alias", {"N", "hi"}, ok(kUpdated), overlay({{"message", "hi"}}), kNotificationSent, "", 0},
        {"flag keys ignore case, values keep it", {"notify", "hello", "--Name", "Bob"}, ok(kUpdated),
         overlay({{"message", "hello"}, {"name", "Bob"}}), kNotificationSent, "", 0},
        {"only the first positional is the message", {"notify", "a", "b", "c"}, ok(kUpdated),
         overlay({{"message", "a"}}), kNotificationSent, "", 0},
        {"flags before the message", {"notify", "--title", "T", "hi"}, ok(kUpdated),
         overlay({{"message", "hi"}, {"title", "T"}}), kNotificationSent, "", 0},
        {"a lone dash and longer single-dash words are positionals", {"notify", "-", "-ab"}, ok(kUpdated),
         overlay({{"message", "-"}}), kNotificationSent, "", 0},
        {"-ab is a message", {"notify", "-ab"}, ok(kUpdated), overlay({{"message", "-ab"}}),
         kNotificationSent, "", 0},
        {"a long flag's value may start with one dash", {"ask", "Q", "--name", "-5"},
         ok(R"({"status":"answered","answer":"x"})"), chat({{"message", "Q"}, {"name", "-5"}}), "x\n", "", 0},
        {"a short flag takes no value starting with a dash", {"ask", "Q", "-n", "-5"},
         ok(R"({"status":"answered","answer":"x"})"), chat({{"message", "Q"}}), "x\n", "", 0},
        {"a value never starts with two dashes", {"notify", "hi", "--name", "--title", "T"}, ok(kUpdated),
         overlay({{"message", "hi"}, {"name", "true"}, {"title", "T"}}), kNotificationSent, "", 0},
        {"the later of two equal flags wins", {"notify", "hi", "--name", "A", "--NAME", "B"}, ok(kUpdated),
         overlay({{"message", "hi"}, {"name", "B"}}), kNotificationSent, "", 0},
        {"a flag without a value is true", {"notify", "hi", "--chara"}, ok(kUpdated),
         overlay({{"message", "hi"}, {"character", "true"}}), kNotificationSent, "", 0},
        {"--json consumes the next word", {"notify", "--json", "Hello"}, ok(kUpdated), std::nullopt, "",
         kNotifyUsage, 1},
        {"a lone -- is a flag with an empty name", {"notify", "--", "hi"}, ok(kUpdated), std::nullopt, "",
         kNotifyUsage, 1},
        {"--json false is not JSON output", {"notify", "hi", "--json", "false"}, ok(kUpdated),
         overlay({{"message", "hi"}}), kNotificationSent, "", 0},
    };
    // clang-format on
    expectCommandCases(cases);
}

// The long port option wins over the short one whatever their order, and a
// sign is allowed.
TEST(ZuvArguments, PortOptionChoosesTheServer) {
    // The body claims port 1, so the output shows the reported port whichever port was actually
    // dialled.
    FakeApiServer server(ok(R"({"status":"ok","port":1,"games":[]})"));
    const std::string port = std::to_string(server.port());
    // The long option wins in either order, a "+" sign is accepted, and the short option alone
    // works. If "-p 1" won, the run would dial port 1.
    const std::vector<std::vector<std::string>> invocations = {
        {"health", "-p", "1", "--port", port},
        {"health", "--port", port, "-p", "1"},
        {"ping", "--port", "+" + port},
        {"health", "-p", port},
    };
    for (const auto& arguments : invocations) {
        SCOPED_TRACE(arguments.back());
        const ZuvRun run = runZuv(arguments);
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(run.out, "● zuv-notch-ui is running on port 1\n  games: []\n");
    }
    // Each invocation reached this server, so four requests were recorded.
    EXPECT_EQ(server.requests().size(), invocations.size());
}

}  // namespace
