/*
 * Implements the notify, ask, say and listen commands. Each command builds a JSON body from its
 * message and the flags that are present, sends it through ZuvClient, and passes the reply to
 * handleReply, which ends the run on a status other than 200 and prints the raw body under --json.
 * Only on a plain 200 does a command print its own output: a done line for notify and say, or the
 * bare answer or composed text for ask and listen.
 */
#include "card_commands.h"

#include <algorithm>
#include <span>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "args.h"
#include "output.h"
#include "unicode_text.h"
#include "zuv_client.h"

namespace {

using FlagKey = std::pair<const char*, const char*>;

// Keys shared by the notification and the question card.
constexpr FlagKey kCardFlagKeys[] = {
    {"name", "name"},
    {"color", "name_color"},
    {"accent", "accent_hex"},
    {"title", "title"},
    {"image-base64", "image_base64"},
    {"image-url", "image_url"},
    {"chara", "character"},
    {"face", "face"},
};

// Say copies only these flags; its name and accent are set with defaults in cmdSay, and neither is
// in this table, so nothing overwrites them.
constexpr FlagKey kSayFlagKeys[] = {{"color", "name_color"}, {"chara", "character"}, {"face", "face"}};

// Only flags that were given are added, so the server receives no key for a flag that is absent.
void addPresentFlags(nlohmann::json& body, const Args& args, std::span<const FlagKey> flagKeys) {
    for (const auto& [flag, key] : flagKeys) {
        if (auto value = args.flag(flag)) {
            body[key] = *value;
        }
    }
}

std::string requireMessage(const Args& args, const char* usage) {
    auto message = args.message();
    if (!message) {
        die(usage);
    }
    return *message;
}

// "A, B,,C" offers A, B and C; blanks alone offer nothing, so the app asks
// for free text.
nlohmann::json proposedAnswers(const std::string& answers) {
    nlohmann::json pieces = nlohmann::json::array();
    std::size_t start = 0;
    // Using <= reads the piece after the last comma. find returns npos when no comma is left, and
    // min turns that into the end. For example, "A,,B" yields A, an empty piece that is skipped,
    // then B.
    while (start <= answers.size()) {
        const std::size_t comma = std::min(answers.find(',', start), answers.size());
        std::string piece = unicode_text::trimmedBlanks(std::string_view(answers).substr(start, comma - start));
        if (!piece.empty()) {
            pieces.push_back(std::move(piece));
        }
        start = comma + 1;
    }
    return pieces;
}

// Handles the statuses every card command shares; true when the caller
// should print its own output for a 200.
bool handleReply(const HttpResult& reply, const Args& args, const char* timeoutMessage = nullptr) {
    // A 408 gets its own message only where the caller passes one; notify and say pass none, so
    // their 408 takes the generic path below.
    if (reply.statusCode == 408 && timeoutMessage) {
        die(timeoutMessage);
    }
    if (reply.statusCode != 200) {
        die("server returned " + std::to_string(reply.statusCode) + ": " + reply.body);
    }
    if (args.jsonOutput()) {
        out(reply.body);
        return false;
    }
    return true;
}

// Answers and composed messages go out bare, so a script can capture them.
void printTextOrWarn(const HttpResult& reply, const char* key, const char* warning) {
    // A missing key and an empty value both lead to the warning, and nothing goes to output.
    const std::string text = jsonValue(reply.body, key).value_or("");
    if (text.empty()) {
        warn(warning);
        return;
    }
    out(text);
}

}  // namespace

void cmdNotify(const ZuvClient& client, const Args& args) {
    nlohmann::json body = {{"message", requireMessage(args,
                                                      "notify requires a message.\n\n"
                                                      "Usage: zuv notify \"message\" [--name NAME] "
                                                      "[--color HEX] [--accent HEX]")}};
    addPresentFlags(body, args, kCardFlagKeys);
    if (handleReply(client.post("/overlay", body), args)) {
        outDone(" notification sent");
    }
}

void cmdAsk(const ZuvClient& client, const Args& args) {
    nlohmann::json body = {{"message", requireMessage(args,
                                                      "ask requires a message.\n\n"
                                                      "Usage: zuv ask \"question\" [--answers \"Yes,No\"] "
                                                      "[--name NAME] [--color HEX]")}};
    addPresentFlags(body, args, kCardFlagKeys);
    if (auto answers = args.flag("answers")) {
        nlohmann::json pieces = proposedAnswers(*answers);
        // An answer list made only of blanks is left out, so the body has no proposed_answers key.
        if (!pieces.empty()) {
            body["proposed_answers"] = std::move(pieces);
        }
    }
    const HttpResult reply = client.post("/chat", body);
    // Only ask supplies a timeout message, since it waits for the user to answer.
    if (handleReply(reply, args, "request timed out — the user did not answer in time")) {
        printTextOrWarn(reply, "answer", "user dismissed without answering");
    }
}

void cmdSay(const ZuvClient& client, const Args& args) {
    // The name defaults to "You" and the accent to "#FFFFFF" when those flags are absent.
    nlohmann::json body = {
        {"message", requireMessage(args,
                                   "say requires a message.\n\n"
                                   "Usage: zuv say \"message\" [--name NAME] [--accent HEX]")},
        {"name", args.flag("name").value_or("You")},
        {"accent_hex", args.flag("accent").value_or("#FFFFFF")},
    };
    addPresentFlags(body, args, kSayFlagKeys);
    if (handleReply(client.post("/overlay", body), args)) {
        outDone(" message sent");
    }
}

void cmdListen(const ZuvClient& client, const Args& args) {
    // A GET with no body, so no message is needed; of the flags, only json affects the output.
    const HttpResult reply = client.get("/listen");
    if (handleReply(reply, args, "request timed out — no message was composed")) {
        printTextOrWarn(reply, "message", "compose was cancelled — no message");
    }
}
