/*
 * Holds the help text with inline style markers and renders it for printing, coloured or plain as
 * style() decides. renderedHelp walks kMarkedHelp once. It copies the text between markers and
 * replaces each {x:text} with the text styled by codeFor, and {p:} with the default port.
 * cmdVersion prints the program name and the version constant.
 */
#include "help_text.h"

#include <string>
#include <string_view>

#include "core/local_api_port.h"
#include "output.h"
#include "version.h"

namespace {

// The help text with its styled pieces marked as {<style letter>:<text>}:
// b bold, c cyan, y yellow, d dim; {p:} is the default port. The text
// itself never contains braces.
constexpr std::string_view kMarkedHelp = R"({b:zuv} — CLI companion for zuv-notch-ui

{b:USAGE:}
    zuv <command> [options]

{b:COMMANDS:}
    {c:notify}    Send a notification to the notch
    {c:ask}       Ask a question (blocks until answered)
    {c:listen}    Wait for user to compose a message (Super+Shift+K)
    {c:say}       Send a message to the notch as the user
    {c:game}      Start a mini-game (blocks until finished)
    {c:characters}  List loaded characters and their faces
    {c:health}    Check if the app is running
    {c:collapse}  Hide the current card
    {c:clear}     Clear all state
    {c:help}      Show this help message
    {c:version}   Print version

{b:GLOBAL OPTIONS:}
    {y:--port} <PORT>       Override the API port (default: {p:})
    {y:--timeout} <SECS>    Request timeout in seconds (default: 300)
    {y:--json}              Output raw JSON instead of parsed text
    {y:--chara} <NAME>     Use a character's face, name & color
    {y:--face} <MOOD>      Which face/mood to use (default: first)
{b:NOTIFY:}
    zuv notify <message> [{y:--name} NAME] [{y:--color} HEX] [{y:--accent} HEX]
                          [{y:--title} TITLE] [{y:--image-url} URL]
                          [{y:--image-base64} DATA]

{b:ASK:}
    zuv ask <message> [{y:--answers} "A,B,C"] [{y:--name} NAME] [{y:--color} HEX]
                      [{y:--accent} HEX] [{y:--title} TITLE]

{b:SAY:}
    zuv say <message> [{y:--name} NAME] [{y:--accent} HEX] [{y:--color} HEX]

{b:GAME:}
    zuv game <tic_tac_toe|snake|hangman>
             [{y:--mode} user_guesses|agent_guesses]  {d:(hangman only)}
             [{y:--word} WORD]                        {d:(hangman only)}
             [{y:--accent} HEX]

{b:CHARACTER:}
    Use {y:--chara} with notify, ask, say, or game to show a character:
    {d:$} zuv notify "Hello!" --chara Zuv
    {d:$} zuv notify "Grr!" --chara Zuv --face angry
    {d:$} zuv ask "Play?" --chara Tamsel --answers "Yes,No"

{b:EXAMPLES:}
    {d:$} zuv notify "Hello world!"
    {d:$} zuv notify "Build done" --name CI --color "#00FF00"
    {d:$} zuv ask "Deploy?" --answers "Yes,No,Rollback"
    {d:$} zuv ask "Name?" --name Zuv --json
    {d:$} zuv say "remind me to review the PR at 5pm"
    {d:$} zuv game tic_tac_toe
    {d:$} zuv game hangman --mode user_guesses
    {d:$} zuv listen
    {d:$} zuv health
    {d:$} zuv collapse
    {d:$} zuv clear
    {d:$} zuv characters
    {d:$} zuv notify "Hello!" --chara Zuv --face happy

    {d:# Scripting — capture the answer:}
    {d:$} answer=$(zuv ask "Continue?" --answers "Yes,No")
    {d:$} echo "User said: $answer"

    {d:# Pipe listen into another command:}
    {d:$} zuv listen | xargs echo "User composed:")";

// Any letter other than b, c or y maps to dim, so 'd' is handled by the default branch.
std::string_view codeFor(char letter) {
    switch (letter) {
        case 'b':
            return C::bold;
        case 'c':
            return C::cyan;
        case 'y':
            return C::yellow;
        default:
            return C::dim;
    }
}

std::string renderedHelp() {
    std::string text;
    // Twice the marked size leaves room for the escape codes added around styled pieces, so the
    // string seldom has to grow.
    text.reserve(kMarkedHelp.size() * 2);
    std::string_view rest = kMarkedHelp;
    // Each pass consumes exactly one marker. The loop ends when no '{' is left in rest.
    for (auto open = rest.find('{'); open != std::string_view::npos; open = rest.find('{')) {
        // Relies on every '{' having its own '}' before the next marker, which holds because the
        // text itself has no braces.
        const auto close = rest.find('}', open);
        text += rest.substr(0, open);
        // {p:} has no text of its own; the decimal default port takes its place.
        if (rest[open + 1] == 'p')
            text += std::to_string(defaultLocalApiPort);
        else
            text += style(rest.substr(open + 3, close - open - 3), codeFor(rest[open + 1]));
        // Drops everything through the closing '}', so the next find starts after this marker.
        rest.remove_prefix(close + 1);
    }
    // The text after the last marker, or the whole text when there are no markers.
    text += rest;
    return text;
}

}  // namespace

void cmdHelp() {
    out(renderedHelp());
}

void cmdVersion() {
    out("zuv " + std::string(kZuvVersion));
}
