/*
 * Parses the arguments, builds one client with the chosen port and time-out, and runs the command
 * whose word matches, by a linear search of kCommands. A command that succeeds is followed by a
 * flush of standard output and exit status 0. An unknown word prints an error and the help, then
 * returns 1.
 */
#include <string>
#include <string_view>

#include "args.h"
#include "card_commands.h"
#include "game_command.h"
#include "help_text.h"
#include "output.h"
#include "status_commands.h"
#include "zuv_client.h"

namespace {

using Command = void (*)(const ZuvClient&, const Args&);

// Maps one command word to its handler; several words share a handler as aliases.
struct CommandEntry {
    std::string_view word;
    Command run;
};

// Adapters that give help and version the common Command signature.
void runHelp(const ZuvClient&, const Args&) {
    cmdHelp();
}

void runVersion(const ZuvClient&, const Args&) {
    cmdVersion();
}

constexpr CommandEntry kCommands[] = {
    {"notify", cmdNotify},
    {"n", cmdNotify},
    {"ask", cmdAsk},
    {"a", cmdAsk},
    {"listen", cmdListen},
    {"l", cmdListen},
    {"say", cmdSay},
    {"s", cmdSay},
    {"game", cmdGame},
    {"g", cmdGame},
    {"health", cmdHealth},
    {"ping", cmdHealth},
    {"collapse", cmdCollapse},
    {"clear", cmdClear},
    {"characters", cmdCharacters},
    {"chars", cmdCharacters},
    {"c", cmdCharacters},
    {"help", runHelp},
    {"version", runVersion},
};

}  // namespace

int main(int argc, char** argv) {
    const Args args(argc, argv);
    const int port = args.port();
    const double timeout = args.timeout();
    const ZuvClient client(port, timeout);
    for (const auto& entry : kCommands) {
        if (entry.word == args.command) {
            entry.run(client, args);
            // Flushing before return 0 lets a late write error still end the run through die with
            // status 1.
            flushOutput();
            return 0;
        }
    }
    outError("unknown command: " + args.command);
    cmdHelp();
    return 1;
}
