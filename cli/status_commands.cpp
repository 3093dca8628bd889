/*
 * Implements the commands that send no message: the health check, collapse, clear and the
 * character list. Health and characters use GET with a short fixed time-out. Collapse and clear
 * POST and confirm with a check mark. Each ends the run on a non-200 reply, prints the raw body
 * under --json, and otherwise formats the reply for reading.
 */
#include "status_commands.h"

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "args.h"
#include "output.h"
#include "zuv_client.h"

namespace {

// Quick checks must not hang on an app that accepted but stopped answering.
constexpr double kQuickRequestTimeoutSeconds = 5.0;

constexpr const char* kBullet = "●";
// Shown for a character whose accent_hex is missing or not a string.
constexpr const char* kDefaultAccent = "#7FD6FF";

[[noreturn]] void dieWithStatus(const HttpResult& reply) {
    die("server returned " + std::to_string(reply.statusCode) + ": " + reply.body);
}

// Posts with no body, under the client's own time-out rather than the quick one.
void postAndConfirm(const ZuvClient& client, const Args& args, const char* path, const char* confirmation) {
    const HttpResult reply = client.post(path);
    if (reply.statusCode != 200) {
        dieWithStatus(reply);
    }
    if (args.jsonOutput()) {
        out(reply.body);
        return;
    }
    outDone(confirmation);
}

// An empty array counts as an array of objects.
bool isArrayOfObjects(const nlohmann::json& value) {
    if (!value.is_array()) {
        return false;
    }
    for (const auto& element : value) {
        if (!element.is_object()) {
            return false;
        }
    }
    return true;
}

std::string stringOr(const nlohmann::json& object, const char* key, const char* fallback) {
    const auto found = object.find(key);
    // A missing or non-string value gives the fallback, so "name": 5 prints "?".
    return found != object.end() && found->is_string() ? found->get<std::string>() : fallback;
}

// Absent unless "faces" is a non-empty list made only of strings.
std::optional<std::string> joinedFaces(const nlohmann::json& character) {
    const auto faces = character.find("faces");
    if (faces == character.end() || !faces->is_array() || faces->empty()) {
        return std::nullopt;
    }
    std::string joined;
    for (const auto& face : *faces) {
        // One non-string face hides the whole list, which then shows as "(no faces)".
        if (!face.is_string()) {
            return std::nullopt;
        }
        joined += joined.empty() ? "" : ", ";
        joined += face.get<std::string>();
    }
    return joined;
}

void printCharacter(const nlohmann::json& character) {
    out(style(kBullet, C::cyan) + " " + style(stringOr(character, "name", "?"), C::bold) + "  " +
        style(stringOr(character, "accent_hex", kDefaultAccent), C::dim));
    const auto faces = joinedFaces(character);
    out("  faces: " + (faces ? *faces : style("(no faces)", C::dim)));
}

}  // namespace

void cmdHealth(const ZuvClient& client, const Args& args) {
    const HttpResult reply = client.get("/health", kQuickRequestTimeoutSeconds);
    if (reply.statusCode != 200) {
        die("unexpected response (" + std::to_string(reply.statusCode) + "): " + reply.body);
    }
    if (args.jsonOutput()) {
        out(reply.body);
        return;
    }
    // Missing fields print as "?" and "[]" rather than ending the run.
    const std::string port = jsonValue(reply.body, "port").value_or("?");
    const std::string games = jsonValue(reply.body, "games").value_or("[]");
    out(style(kBullet, C::green) + " zuv-notch-ui is running on port " + style(port, C::bold));
    out(style("  games:", C::dim) + " " + games);
}

void cmdCollapse(const ZuvClient& client, const Args& args) {
    postAndConfirm(client, args, "/collapse", " card collapsed");
}

void cmdClear(const ZuvClient& client, const Args& args) {
    postAndConfirm(client, args, "/clear", " state cleared");
}

void cmdCharacters(const ZuvClient& client, const Args& args) {
    const HttpResult reply = client.get("/characters", kQuickRequestTimeoutSeconds);
    if (reply.statusCode != 200) {
        dieWithStatus(reply);
    }
    if (args.jsonOutput()) {
        out(reply.body);
        return;
    }
    // Parses without throwing. Invalid JSON yields a discarded value, which fails
    // isArrayOfObjects, so the raw body is printed.
    const auto characters = nlohmann::json::parse(reply.body, nullptr, false);
    if (!isArrayOfObjects(characters)) {
        out(reply.body);
        return;
    }
    // An empty list gets its own message instead of printing nothing.
    if (characters.empty()) {
        out(style("No characters loaded.", C::dim));
        return;
    }
    for (const auto& character : characters) {
        printCharacter(character);
    }
}
