/*
 * Converts HangmanMode to and from its stored strings; parsing checks each mode against
 * hangmanModeRawValue, so both directions use the same spelling.
 */
#include "games/hangman_mode.h"

QString hangmanModeRawValue(HangmanMode mode) {
    return mode == HangmanMode::agentGuesses ? QStringLiteral("agent_guesses") : QStringLiteral("user_guesses");
}

std::optional<HangmanMode> hangmanModeFromRawValue(const QString& rawValue) {
    for (HangmanMode mode : {HangmanMode::userGuesses, HangmanMode::agentGuesses}) {
        if (hangmanModeRawValue(mode) == rawValue)
            return mode;
    }
    return std::nullopt;
}

HangmanMode hangmanModeFromArgument(const QString& argument) {
    return hangmanModeFromRawValue(argument).value_or(HangmanMode::userGuesses);
}
