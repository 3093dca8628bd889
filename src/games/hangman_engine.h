#pragma once

#include "games/hangman_state.h"

#include <QRandomGenerator>
#include <QString>
#include <QStringList>

namespace HangmanEngine {

// The order in which the agent tries letters when nothing better is known.
inline const QString frequencyOrder = QStringLiteral("ETAOINSHRDLCUMWFGYPBVKJXQZ");

const QStringList& wordBank();
QString randomWord(QRandomGenerator& random = *QRandomGenerator::system());

// The word is upper-cased and keeps only its letters.
HangmanState newGame(const QString& word, HangmanMode mode);

// A repeated letter costs nothing; a finished state is not guarded here.
HangmanState guess(const QString& letter, const HangmanState& state);

// The agent sees the word and prefers untried letters beside revealed ones.
QString agentGuess(const HangmanState& state);

}  // namespace HangmanEngine
