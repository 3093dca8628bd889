/*
 * Checks the ANSI colouring of the zuv tool's output by running the real binary with its output
 * attached to a terminal or not. Expected text is built from the SGR escape sequences and the
 * styled helper, and withoutEscapes removes every code so the coloured help can be compared to the
 * plain help text. Colour is decided by standard output alone and also governs the warning and
 * error prefixes on standard error. Answers, game results and the version line stay plain.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>

#include "command_case.h"
#include "help_text_fixture.h"
#include "zuv_process.h"

namespace {

// SGR codes: 1 bold, 2 dim, 31 red, 32 green, 33 yellow, 36 cyan, and 0 resets all attributes.
const std::string kBold = "\x1b[1m";
const std::string kDim = "\x1b[2m";
const std::string kRed = "\x1b[31m";
const std::string kGreen = "\x1b[32m";
const std::string kYellow = "\x1b[33m";
const std::string kCyan = "\x1b[36m";
const std::string kReset = "\x1b[0m";

std::string styled(const std::string& code, const std::string& text) {
    return code + text + kReset;
}

// Removes every ESC [ digits m sequence, for example "\x1b[1mzuv\x1b[0m" becomes "zuv".
std::string withoutEscapes(const std::string& text) {
    return std::regex_replace(text, std::regex("\x1b\\[[0-9]+m"), "");
}

// Splits on '\n' and keeps only complete lines, so trailing text with no final newline is dropped,
// and "a\nb" gives just {"a"}.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (auto end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

struct TerminalCase {
    std::string name;
    std::vector<std::string> arguments;
    FakeReply reply;
    std::string out;
    std::string err;
};

// With standard output on a terminal exactly the named pieces are coloured,
// and the prefixes on standard error follow standard output's terminal.
TEST(ColourOutput, StyledPiecesOnATerminal) {
    // Bo has no faces, so its faces line shows the dimmed placeholder.
    const std::string zuv = R"([{"name":"Zuv","accent_hex":"#7FD6FF","faces":["angry","happy"]},{"name":"Bo"}])";
    const std::vector<TerminalCase> cases = {
        {"notify", {"notify", "hi"}, ok(R"({"status":"updated"})"), styled(kGreen, "✓") + " notification sent\n", ""},
        {"say", {"say", "hi"}, ok(R"({"status":"updated"})"), styled(kGreen, "✓") + " message sent\n", ""},
        {"collapse", {"collapse"}, ok("{}"), styled(kGreen, "✓") + " card collapsed\n", ""},
        {"clear", {"clear"}, ok("{}"), styled(kGreen, "✓") + " state cleared\n", ""},
        {"health",
         {"health"},
         ok(R"({"status":"ok","port":47037,"games":["snake"]})"),
         styled(kGreen, "●") + " zuv-notch-ui is running on port " + styled(kBold, "47037") + "\n" +
             styled(kDim, "  games:") + " [\"snake\"]\n",
         ""},
        {"characters",
         {"characters"},
         ok(zuv),
         styled(kCyan, "●") + " " + styled(kBold, "Zuv") + "  " + styled(kDim, "#7FD6FF") +
             "\n  faces: angry, happy\n" + styled(kCyan, "●") + " " + styled(kBold, "Bo") + "  " +
             styled(kDim, "#7FD6FF") + "\n  faces: " + styled(kDim, "(no faces)") + "\n",
         ""},
        {"no characters", {"characters"}, ok("[]"), styled(kDim, "No characters loaded.") + "\n", ""},
        {"answers stay plain", {"ask", "Q"}, ok(R"({"answer":"Yes"})"), "Yes\n", ""},
        {"game results stay plain", {"game", "snake"}, ok(R"({"result":"Score: 2"})"), "Score: 2\n", ""},
        {"warning prefix",
         {"listen"},
         ok(R"({"message":""})"),
         "",
         kYellow + kBold + "warning:" + kReset + " compose was cancelled — no message\n"},
        {"error prefix",
         {"notify"},
         ok("{}"),
         "",
         kRed + kBold + "error:" + kReset +
             " notify requires a message.\n\nUsage: zuv notify \"message\" [--name NAME] [--color HEX] [--accent "
             "HEX]\n"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        FakeApiServer server(testCase.reply);
        // Each case gets its own fake server, and the tool is run with standard output on a
        // terminal.
        const ZuvRun run = runZuv(withPort(testCase.arguments, server.port()), ZuvOutput::terminal);
        EXPECT_EQ(run.out, testCase.out);
        EXPECT_EQ(run.err, testCase.err);
    }
}

// Colour follows standard output only: with it redirected, not even the
// prefixes written to a terminal on standard error carry codes.
TEST(ColourOutput, NoEscapesWhenOnlyStandardErrorIsATerminal) {
    FakeApiServer server(ok(R"({"message":""})"));
    // A port that refuses connections, used to produce the cannot-connect error.
    const RefusingPort refusing;
    const ZuvRun warned = runZuv(withPort({"listen"}, server.port()), ZuvOutput::errorOnTerminal);
    EXPECT_EQ(warned.err, "warning: compose was cancelled — no message\n");
    const ZuvRun failed = runZuv(withPort({"health"}, refusing.port()), ZuvOutput::errorOnTerminal);
    EXPECT_EQ(failed.err, "error: cannot connect to zuv-notch-ui — is the app running? (port " +
                              std::to_string(refusing.port()) + ")\n");
    // Help goes to standard output, which is not a terminal here, so it must equal the plain text
    // exactly.
    EXPECT_EQ(runZuv({"help"}, ZuvOutput::errorOnTerminal).out, expectedHelpText());
}

// The help text on a terminal: the plain text once the codes are removed,
// with each kind of piece coloured as users see it and nothing else.
TEST(ColourOutput, HelpTextOnATerminal) {
    const ZuvRun run = runZuv({"help"}, ZuvOutput::terminal);
    // The assertion stops the test when the stripped text differs, since the line checks below
    // assume the plain text is correct.
    ASSERT_EQ(withoutEscapes(run.out), expectedHelpText());
    const auto lines = linesOf(run.out);
    const std::vector<std::string> expectedLines = {
        styled(kBold, "zuv") + " — CLI companion for zuv-notch-ui",
        styled(kBold, "USAGE:"),
        "    zuv <command> [options]",
        "    " + styled(kCyan, "notify") + "    Send a notification to the notch",
        "    " + styled(kCyan, "characters") + "  List loaded characters and their faces",
        "    " + styled(kYellow, "--port") + " <PORT>       Override the API port (default: 47037)",
        styled(kBold, "NOTIFY:"),
        "                          [" + styled(kYellow, "--title") + " TITLE] [" + styled(kYellow, "--image-url") +
            " URL]",
        "             [" + styled(kYellow, "--mode") + " user_guesses|agent_guesses]  " +
            styled(kDim, "(hangman only)"),
        "    Use " + styled(kYellow, "--chara") + " with notify, ask, say, or game to show a character:",
        "    " + styled(kDim, "$") + " zuv notify \"Hello!\" --chara Zuv",
        "    " + styled(kDim, "# Scripting — capture the answer:"),
        "    " + styled(kDim, "$") + " answer=$(zuv ask \"Continue?\" --answers \"Yes,No\")",
    };
    // Each expected line is found by its plain text, then must match with its escape codes too, so
    // a missing line and a wrong colour are reported apart.
    for (const auto& expected : expectedLines) {
        const auto plain = withoutEscapes(expected);
        const auto found = std::find_if(lines.begin(), lines.end(),
                                        [&](const std::string& line) { return withoutEscapes(line) == plain; });
        ASSERT_NE(found, lines.end()) << plain;
        EXPECT_EQ(*found, expected);
    }
    const std::map<std::string, int> piecesByCode = [&] {
        std::map<std::string, int> counts;
        // Captures the opening code of each run that ends in a reset and has no escape inside it;
        // the counts below then pin the number of coloured pieces per code, so no extra colouring
        // can slip in.
        const std::regex piece("(\x1b\\[[0-9]+m)[^\x1b]*\x1b\\[0m");
        for (auto it = std::sregex_iterator(run.out.begin(), run.out.end(), piece); it != std::sregex_iterator();
             ++it) {
            ++counts[(*it)[1]];
        }
        return counts;
    }();
    const std::map<std::string, int> expectedPieces = {{kBold, 10}, {kCyan, 11}, {kYellow, 23}, {kDim, 23}};
    EXPECT_EQ(piecesByCode, expectedPieces);
}

TEST(ColourOutput, UnknownCommandLineStaysPlainBeforeTheColouredHelp) {
    const ZuvRun run = runZuv({"bogus"}, ZuvOutput::terminal);
    EXPECT_EQ(run.err, "unknown command: bogus\n");
    // Differing from the plain help but equal once stripped proves the help was coloured while the
    // unknown-command line on standard error stayed plain.
    EXPECT_NE(run.out, expectedHelpText());
    EXPECT_EQ(withoutEscapes(run.out), expectedHelpText());
    EXPECT_EQ(run.exitStatus, 1);
}

TEST(ColourOutput, VersionIsNeverColoured) {
    EXPECT_EQ(runZuv({"--version"}, ZuvOutput::terminal).out, "zuv 2.0.0\n");
}

}  // namespace
