/*
 * Table-driven checks of the game, health, collapse, clear and characters commands. Each row names
 * the case and gives the arguments, the reply the fake server sends, the request the client should
 * make (or nullopt), and the expected standard output, standard error and exit status. The tables
 * go to expectCommandCases.
 */
#include <gtest/gtest.h>

#include "command_case.h"

namespace {

// The port and games in this body are what the health text prints.
const std::string kHealthBody = R"({"status":"ok","port":47037,"games":["tic_tac_toe","snake","hangman"]})";
// The games array is printed as its JSON text, quotes included.
const std::string kHealthText =
    "● zuv-notch-ui is running on port 47037\n"
    "  games: [\"tic_tac_toe\",\"snake\",\"hangman\"]\n";
// Printed on standard error, with exit status 1, when game gets no type; no request is expected.
const std::string kGameUsage =
    "error: game requires a game type.\n\n"
    "Usage: zuv game <tic_tac_toe|snake|hangman> [--mode MODE] [--word WORD] [--accent HEX]\n";

// A game request is POST /game whose body is exactly the given object, e.g. game({{"game",
// "snake"}}).
ExpectedRequest game(nlohmann::json body) {
    return ExpectedRequest{"POST", "/game", std::move(body)};
}

// GET requests expect no body.
const ExpectedRequest kHealth{"GET", "/health", std::nullopt};
const ExpectedRequest kCharacters{"GET", "/characters", std::nullopt};

// nlohmann::json keeps object keys sorted, so completed("x") dumps as
// {"result":"x","status":"completed"}. The json-output case expects this same text back.
std::string completed(const std::string& result) {
    return nlohmann::json{{"status", "completed"}, {"result", result}}.dump();
}

// The game type is matched regardless of case, with hyphens read as underscores ("TIC-TAC-TOE"
// becomes tic_tac_toe). An unknown type is quoted as typed. --mode and --word reach the body only
// for hangman. The result is printed as given, even when it reads like an error. A reply without a
// result prints the whole body. A 408 reports a time-out, and any other status prints the status
// and the body.
TEST(StatusCommands, Game) {
    // One case per row.
    // clang-format off
    const std::vector<CommandCase> cases = {
        {"missing game", {"game"}, ok(completed("x")), std::nullopt, "", kGameUsage, 1},
        {"unknown game named as typed", {"game", "Chess"}, ok(completed("x")), std::nullopt, "",
         "error: unknown game 'Chess'. Valid games: tic_tac_toe, snake, hangman\n", 1},
        {"name normalised", {"g", "TIC-TAC-TOE"}, ok(completed("You won!")), game({{"game", "tic_tac_toe"}}),
         "You won!\n", "", 0},
        {"hangman mode and word",
         {"game", "hangman", "--mode", "user_guesses", "--word", "apple", "--accent", "#112233", "--chara", "Zuv",
          "--face", "happy"},
         ok(completed("Guessed")),
         game({{"game", "hangman"},
               {"hangman_mode", "user_guesses"},
               {"hangman_word", "apple"},
               {"accent_hex", "#112233"},
               {"character", "Zuv"},
               {"face", "happy"}}),
         "Guessed\n", "", 0},
        {"mode and word only for hangman", {"game", "snake", "--mode", "user_guesses", "--word", "apple"},
         ok(completed("Score: 3")), game({{"game", "snake"}}), "Score: 3\n", "", 0},
        {"the app's own error result", {"game", "snake"}, ok(completed("Error: lid closed")),
         game({{"game", "snake"}}), "Error: lid closed\n", "", 0},
        {"empty result is an empty line", {"game", "snake"}, ok(completed("")), game({{"game", "snake"}}), "\n", "",
         0},
        {"reply without a result", {"game", "snake"}, ok(R"({"status":"completed"})"), game({{"game", "snake"}}),
         "{\"status\":\"completed\"}\n", "", 0},
        {"json output", {"game", "snake", "--json"}, ok(completed("Score: 3")), game({{"game", "snake"}}),
         completed("Score: 3") + "\n", "", 0},
        {"app gave up waiting", {"game", "snake"}, FakeReply::json(408, R"({"error":"request timeout"})"),
         game({{"game", "snake"}}), "", "error: game timed out\n", 1},
        {"other status", {"game", "snake"}, FakeReply::json(400, R"({"error":"invalid JSON body"})"),
         game({{"game", "snake"}}), "", "error: server returned 400: {\"error\":\"invalid JSON body\"}\n", 1},
    };
    // clang-format on
    expectCommandCases(cases);
}

// A health reply that is not JSON still succeeds, with "?" for the port and [] for games. A
// non-200 health reply says "unexpected response", while collapse and clear say "server returned".
// clear ignores the positional and --name.
TEST(StatusCommands, HealthCollapseAndClear) {
    // collapse and clear both send an empty JSON object as their body.
    const ExpectedRequest collapse{"POST", "/collapse", nlohmann::json::object()};
    const ExpectedRequest clear{"POST", "/clear", nlohmann::json::object()};
    // One case per row.
    // clang-format off
    const std::vector<CommandCase> cases = {
        {"running", {"health"}, ok(kHealthBody), kHealth, kHealthText, "", 0},
        {"alias", {"ping"}, ok(kHealthBody), kHealth, kHealthText, "", 0},
        {"json output", {"health", "--json"}, ok(kHealthBody), kHealth, kHealthBody + "\n", "", 0},
        {"reply that is not JSON", {"health"}, ok("fine"), kHealth,
         "● zuv-notch-ui is running on port ?\n  games: []\n", "", 0},
        {"other status", {"health"}, FakeReply::json(404, R"({"error":"unknown route"})"), kHealth, "",
         "error: unexpected response (404): {\"error\":\"unknown route\"}\n", 1},
        {"collapse", {"collapse"}, ok(R"({"status":"collapsed"})"), collapse, "✓ card collapsed\n", "", 0},
        {"collapse json", {"collapse", "--json"}, ok(R"({"status":"collapsed"})"), collapse,
         "{\"status\":\"collapsed\"}\n", "", 0},
        {"collapse error", {"collapse"}, FakeReply::json(500, "{}"), collapse, "", "error: server returned 500: {}\n",
         1},
        {"clear ignores message flags", {"clear", "x", "--name", "n"}, ok(R"({"status":"cleared"})"), clear,
         "✓ state cleared\n", "", 0},
        {"clear json", {"clear", "--json"}, ok(R"({"status":"cleared"})"), clear, "{\"status\":\"cleared\"}\n", "",
         0},
        {"clear error", {"clear"}, FakeReply::json(404, "nope"), clear, "", "error: server returned 404: nope\n", 1},
    };
    // clang-format on
    expectCommandCases(cases);
}

// Characters print in the reply's order. A name that is not a string shows "?", and a missing or
// null accent shows #7FD6FF. Faces that are not an array, or an array holding a non-string, show
// "(no faces)". A non-object element, a non-array reply or a reply that is not JSON is printed
// raw.
TEST(StatusCommands, Characters) {
    // One record is reused so that the expected text and the JSON output match the same reply.
    const std::string zuv = R"({"name":"Zuv","accent_hex":"#7FD6FF","faces":["angry","happy"]})";
    // One case per row.
    // clang-format off
    const std::vector<CommandCase> cases = {
        {"one character", {"characters"}, ok("[" + zuv + "]"), kCharacters, "● Zuv  #7FD6FF\n  faces: angry, happy\n",
         "", 0},
        {"aliases", {"chars"}, ok("[" + zuv + "]"), kCharacters, "● Zuv  #7FD6FF\n  faces: angry, happy\n", "", 0},
        {"in the reply's order, with fallbacks", {"c"},
         ok(R"([{"name":"B","accent_hex":"#000000","faces":[]},)"
            R"({"name":7,"faces":["x",1]},{"accent_hex":null,"faces":"happy"}])"),
         kCharacters,
         "● B  #000000\n  faces: (no faces)\n"
         "● ?  #7FD6FF\n  faces: (no faces)\n"
         "● ?  #7FD6FF\n  faces: (no faces)\n",
         "", 0},
        {"none loaded", {"characters"}, ok("[]"), kCharacters, "No characters loaded.\n", "", 0},
        {"an element that is not an object", {"characters"}, ok("[" + zuv + ",3]"), kCharacters,
         "[" + zuv + ",3]\n", "", 0},
        {"not an array", {"characters"}, ok(R"({"name":"Zuv"})"), kCharacters, "{\"name\":\"Zuv\"}\n", "", 0},
        {"not JSON", {"characters"}, ok("oops"), kCharacters, "oops\n", "", 0},
        {"json output", {"characters", "--json"}, ok("[" + zuv + "]"), kCharacters, "[" + zuv + "]\n", "", 0},
        {"other status", {"characters"}, FakeReply::json(404, R"({"error":"unknown route"})"), kCharacters, "",
         "error: server returned 404: {\"error\":\"unknown route\"}\n", 1},
    };
    // clang-format on
    expectCommandCases(cases);
}

}  // namespace
