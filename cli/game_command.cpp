/*
 * Checks the game named on the command line, asks the app over HTTP to run it, and prints what the
 * app reports when the game ends. The typed name is normalised and checked against the fixed list
 * before any request goes out. The JSON body carries the game and any optional flags the user
 * gave. A 408 reply means the game timed out, and any other non-200 reply ends the run with the
 * server's status and text.
 */
#include "game_command.h"

#include <algorithm>
#include <array>
#include <string>

#include <nlohmann/json.hpp>

#include "args.h"
#include "output.h"
#include "unicode_text.h"
#include "zuv_client.h"

namespace {

constexpr std::array<const char*, 3> kGameNames = {"tic_tac_toe", "snake", "hangman"};

// Lowercases through unicode_text, so non-ASCII input is handled, and turns hyphens into
// underscores: "TIC-TAC-TOE" becomes "tic_tac_toe".
std::string normalisedGameName(const std::string& typed) {
    std::string name = unicode_text::lowercased(typed);
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

bool isKnownGame(const std::string& name) {
    return std::find(kGameNames.begin(), kGameNames.end(), name) != kGameNames.end();
}

std::string validGamesList() {
    std::string list;
    for (const char* name : kGameNames) {
        // A separator goes before every name but the first, giving "tic_tac_toe, snake, hangman".
        list += list.empty() ? "" : ", ";
        list += name;
    }
    return list;
}

// A flag the user did not give is left out of the body, not sent as null.
void addFlagIfPresent(nlohmann::json& body, const Args& args, const char* flag, const char* key) {
    if (auto value = args.flag(flag)) {
        body[key] = *value;
    }
}

}  // namespace

void cmdGame(const ZuvClient& client, const Args& args) {
    const auto typed = args.message();
    if (!typed) {
        die("game requires a game type.\n\n"
            "Usage: zuv game <tic_tac_toe|snake|hangman> [--mode MODE] [--word WORD] [--accent HEX]");
    }
    const std::string game = normalisedGameName(*typed);
    if (!isKnownGame(game)) {
        // The message repeats the name as typed, not the normalised form.
        die("unknown game '" + *typed + "'. Valid games: " + validGamesList());
    }
    nlohmann::json body = {{"game", game}};
    addFlagIfPresent(body, args, "accent", "accent_hex");
    addFlagIfPresent(body, args, "chara", "character");
    addFlagIfPresent(body, args, "face", "face");
    // The mode and word flags are sent only for hangman; for the other games they are ignored.
    if (game == "hangman") {
        addFlagIfPresent(body, args, "mode", "hangman_mode");
        addFlagIfPresent(body, args, "word", "hangman_word");
    }
    const HttpResult reply = client.post("/game", body);
    if (reply.statusCode == 408) {
        die("game timed out");
    }
    if (reply.statusCode != 200) {
        die("server returned " + std::to_string(reply.statusCode) + ": " + reply.body);
    }
    if (args.jsonOutput()) {
        out(reply.body);
        return;
    }
    // Plain output is the reply's "result" field, or the whole body when jsonValue yields nothing
    // for it.
    out(jsonValue(reply.body, "result").value_or(reply.body));
}
