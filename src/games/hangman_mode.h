#pragma once

#include <QString>

#include <optional>

enum class HangmanMode { userGuesses, agentGuesses };

QString hangmanModeRawValue(HangmanMode mode);

// Exact match of "user_guesses" / "agent_guesses"; anything else is no mode.
std::optional<HangmanMode> hangmanModeFromRawValue(const QString& rawValue);

// How starters read a free-text mode argument: only "agent_guesses" selects
// the agent, everything else (absent included) lets the user guess.
HangmanMode hangmanModeFromArgument(const QString& argument);
