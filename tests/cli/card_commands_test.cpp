/*
 * Runs the notify, ask, say and listen commands of the zuv command-line tool against a fake app
 * server, one table row per case. Each row gives the arguments, the reply the server sends, the
 * one request the tool must make (or none), and the exact standard output, standard error and exit
 * status. Short aliases, flag filtering, answer trimming, how replies map to printed text and the
 * special treatment of status 408 are all covered here. The shared expectCommandCases runs the
 * rows and compares every part.
 */
#include <gtest/gtest.h>

#include "command_case.h"

namespace {

// What say prints once the app took the card; kNotificationSent is the notify counterpart.
const std::string kMessageSent = "✓ message sent\n";

// listen sends a GET with no body, so the request must carry no Content-Type either.
const ExpectedRequest kListen{"GET", "/listen", std::nullopt};

// Builds the body of a reply to an answered question card; the test cases also use it as the
// expected --json output.
std::string answered(const std::string& answer) {
    return nlohmann::json{{"status", "answered"}, {"answer", answer}}.dump();
}

// A missing message fails before any request is sent (the request is std::nullopt) and prints the
// usage with exit status 1. Only the flags given become body keys: --color becomes name_color,
// --accent becomes accent_hex and --chara becomes character. Flags that belong to other commands
// are dropped, and for notify a 408 is reported like any other error status.
TEST(CardCommands, Notify) {
    // One case per row.
    // clang-format off
    const std::vector<CommandCase> cases = {
        {"missing message", {"notify"}, ok(kUpdated), std::nullopt, "",
         "error: notify requires a message.\n\n"
         "Usage: zuv notify \"message\" [--name NAME] [--color HEX] [--accent HEX]\n",
         1},
        {"only the flags given become keys", {"notify", "Hi", "--name", "CI", "--color", "#00FF00"}, ok(kUpdated),
         overlay({{"message", "Hi"}, {"name", "CI"}, {"name_color", "#00FF00"}}), kNotificationSent, "", 0},
        {"every card flag",
         {"notify", "Build done", "--title", "T", "--accent", "#112233", "--image-base64", "AAAA", "--image-url",
          "https://example.test/a.png?x=1", "--chara", "Zuv", "--face", "happy"},
         ok(kUpdated),
         overlay({{"message", "Build done"},
                  {"title", "T"},
                  {"accent_hex", "#112233"},
                  {"image_base64", "AAAA"},
                  {"image_url", "https://example.test/a.png?x=1"},
                  {"character", "Zuv"},
                  {"face", "happy"}}),
         kNotificationSent, "", 0},
        {"flags of other commands are ignored", {"n", "Hi", "--answers", "A,B", "--mode", "m", "--word", "w"},
         ok(kUpdated), overlay({{"message", "Hi"}}), kNotificationSent, "", 0},
        {"text needing escapes", {"notify", "say \"hi\"\\/\n\t✓"}, ok(kUpdated),
         overlay({{"message", "say \"hi\"\\/\n\t✓"}}), kNotificationSent, "", 0},
        {"empty message is still a message", {"notify", ""}, ok(kUpdated), overlay({{"message", ""}}),
         kNotificationSent, "", 0},
        {"json output", {"notify", "Hi", "--json"}, ok(kUpdated), overlay({{"message", "Hi"}}), kUpdated + "\n", "",
         0},
        {"error status", {"notify", "Hi"}, FakeReply::json(400, R"({"error":"invalid JSON body"})"),
         overlay({{"message", "Hi"}}), "", "error: server returned 400: {\"error\":\"invalid JSON body\"}\n", 1},
        {"408 has no message of its own", {"notify", "Hi", "--json"},
         FakeReply::json(408, R"({"error":"request timeout"})"), overlay({{"message", "Hi"}}), "",
         "error: server returned 408: {\"error\":\"request timeout\"}\n", 1},
    };
    // clang-format on
    expectCommandCases(cases);
}

// The answer is printed verbatim with a newline added. --answers is split on commas, and each
// piece is trimmed of spaces, tabs, U+00A0 and U+3000 but not of line breaks. Empty pieces are
// dropped, and when none are left the proposed_answers key is omitted, so the app offers free
// text. A bare --answers is read as the single answer "true". An empty or missing answer, or a
// reply that is not JSON, counts as dismissed: a warning and exit status 0. --json prints the raw
// reply even then, and only 408 gets its own timeout message.
TEST(CardCommands, Ask) {
    const std::string dismissed = "warning: user dismissed without answering\n";
    // One case per row.
    // clang-format off
    const std::vector<CommandCase> cases = {
        {"missing message", {"ask", "--answers", "Yes,No"}, ok(answered("Yes")), std::nullopt, "",
         "error: ask requires a message.\n\n"
         "Usage: zuv ask \"question\" [--answers \"Yes,No\"] [--name NAME] [--color HEX]\n",
         1},
        {"answer printed bare", {"ask", "Deploy?"}, ok(answered("Rollback")), chat({{"message", "Deploy?"}}),
         "Rollback\n", "", 0},
        {"answer kept as typed", {"a", "Q"}, ok(answered("two\nlines  ")), chat({{"message", "Q"}}),
         "two\nlines  \n", "", 0},
        {"answers trimmed, empty pieces dropped", {"ask", "Q", "--answers", " Yes ,\tNo,,\u00a0Maybe\u3000, ,"},
         ok(answered("No")), chat({{"message", "Q"}, {"proposed_answers", {"Yes", "No", "Maybe"}}}), "No\n", "", 0},
        {"line breaks are not trimmed", {"ask", "Q", "--answers", "A\n,B"}, ok(answered("B")),
         chat({{"message", "Q"}, {"proposed_answers", {"A\n", "B"}}}), "B\n", "", 0},
        {"only blanks and commas offer free text", {"ask", "Q", "--answers", " , ,\t"}, ok(answered("x")),
         chat({{"message", "Q"}}), "x\n", "", 0},
        {"--answers without a value", {"ask", "Q", "--answers"}, ok(answered("true")),
         chat({{"message", "Q"}, {"proposed_answers", {"true"}}}), "true\n", "", 0},
        {"card flags",
         {"ask", "Q", "--name", "Zuv", "--color", "#010203", "--accent", "#112233", "--title", "T", "--image-url",
          "u", "--image-base64", "b", "--chara", "Zuv", "--face", "angry", "--expanded"},
         ok(answered("ok")),
         chat({{"message", "Q"},
               {"name", "Zuv"},
               {"name_color", "#010203"},
               {"accent_hex", "#112233"},
               {"title", "T"},
               {"image_url", "u"},
               {"image_base64", "b"},
               {"character", "Zuv"},
               {"face", "angry"}}),
         "ok\n", "", 0},
        {"dismissed", {"ask", "Q"}, ok(answered("")), chat({{"message", "Q"}}), "", dismissed, 0},
        {"reply without an answer", {"ask", "Q"}, ok(R"({"status":"answered"})"), chat({{"message", "Q"}}), "",
         dismissed, 0},
        {"reply that is not JSON", {"ask", "Q"}, ok("yes"), chat({{"message", "Q"}}), "", dismissed, 0},
        {"json output, even when dismissed", {"ask", "Q", "--json"}, ok(answered("")), chat({{"message", "Q"}}),
         answered("") + "\n", "", 0},
        {"app gave up waiting", {"ask", "Q"}, FakeReply::json(408, R"({"error":"request timeout"})"),
         chat({{"message", "Q"}}), "", "error: request timed out — the user did not answer in time\n", 1},
        {"other status", {"ask", "Q"}, FakeReply::json(500, "boom"), chat({{"message", "Q"}}), "",
         "error: server returned 500: boom\n", 1},
    };
    // clang-format on
    expectCommandCases(cases);
}

// Unlike notify, say fills in name "You" and accent #FFFFFF when they are not given, and it drops
// --title and both image flags while keeping the colours, character and face.
TEST(CardCommands, Say) {
    // One case per row.
    // clang-format off
    const std::vector<CommandCase> cases = {
        {"missing message", {"say", "--name", "Bob"}, ok(kUpdated), std::nullopt, "",
         "error: say requires a message.\n\n"
         "Usage: zuv say \"message\" [--name NAME] [--accent HEX]\n",
         1},
        {"speaks as the user by default", {"say", "Hi"}, ok(kUpdated),
         overlay({{"message", "Hi"}, {"name", "You"}, {"accent_hex", "#FFFFFF"}}), kMessageSent, "", 0},
        {"own name, colours, character; no title or image",
         {"s", "Hi", "--name", "Bob", "--accent", "#112233", "--color", "#00FF00", "--chara", "Zuv", "--face",
          "happy", "--title", "T", "--image-url", "u", "--image-base64", "b"},
         ok(kUpdated),
         overlay({{"message", "Hi"},
                  {"name", "Bob"},
                  {"accent_hex", "#112233"},
                  {"name_color", "#00FF00"},
                  {"character", "Zuv"},
                  {"face", "happy"}}),
         kMessageSent, "", 0},
        {"json output", {"say", "Hi", "--json"}, ok(kUpdated),
         overlay({{"message", "Hi"}, {"name", "You"}, {"accent_hex", "#FFFFFF"}}), kUpdated + "\n", "", 0},
        {"error status", {"say", "Hi"}, FakeReply::json(404, R"({"error":"unknown route"})"),
         overlay({{"message", "Hi"}, {"name", "You"}, {"accent_hex", "#FFFFFF"}}), "",
         "error: server returned 404: {\"error\":\"unknown route\"}\n", 1},
    };
    // clang-format on
    expectCommandCases(cases);
}

// Extra positionals are ignored. An empty or null message, or a reply that is not an object,
// counts as cancelled: a warning and exit status 0. Non-string messages print as text: 42 as "42",
// true as "1", and arrays as compact JSON with the spaces removed. 408 gets its own message, and
// other statuses print the body.
TEST(CardCommands, Listen) {
    const std::string cancelled = "warning: compose was cancelled — no message\n";
    // One case per row.
    // clang-format off
    const std::vector<CommandCase> cases = {
        {"composed message printed bare", {"listen"}, ok(R"({"status":"received","message":"hi there"})"), kListen,
         "hi there\n", "", 0},
        {"alias; positionals ignored", {"l", "extra"}, ok(R"({"status":"received","message":"x"})"), kListen, "x\n",
         "", 0},
        {"cancelled", {"listen"}, ok(R"({"status":"received","message":""})"), kListen, "", cancelled, 0},
        {"null message", {"listen"}, ok(R"({"status":"received","message":null})"), kListen, "", cancelled, 0},
        {"reply that is an array", {"listen"}, ok(R"(["message","hi"])"), kListen, "", cancelled, 0},
        {"numbers and Booleans as text", {"listen"}, ok(R"({"message":42})"), kListen, "42\n", "", 0},
        {"true reads as 1", {"listen"}, ok(R"({"message":true})"), kListen, "1\n", "", 0},
        {"a list as compact JSON", {"listen"}, ok(R"({"message": [ "a", {"b" : 1} ]})"), kListen,
         "[\"a\",{\"b\":1}]\n", "", 0},
        {"json output", {"listen", "--json"}, ok(R"({"status":"received","message":"hi"})"), kListen,
         "{\"status\":\"received\",\"message\":\"hi\"}\n", "", 0},
        {"app gave up waiting", {"listen"}, FakeReply::json(408, R"({"error":"request timeout"})"), kListen, "",
         "error: request timed out — no message was composed\n", 1},
        {"other status", {"listen", "--json"}, FakeReply::json(403, R"({"error":"forbidden"})"), kListen, "",
         "error: server returned 403: {\"error\":\"forbidden\"}\n", 1},
    };
    // clang-format on
    expectCommandCases(cases);
}

}  // namespace
