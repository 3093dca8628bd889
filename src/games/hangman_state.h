#pragma once

#include "games/hangman_mode.h"

#include <QSet>
#include <QString>
#include <QStringList>

// A "character" here is what the user perceives as one letter (a grapheme
// cluster), so accented letters typed as base + combining mark stay whole.
QStringList userPerceivedCharacters(const QString& text);

bool isLetterCharacter(const QString& character);

struct HangmanState {
    QString word;  // upper case, letters only
    QSet<QString> guessedLetters;
    int wrongGuesses = 0;
    int maxWrong = 6;
    HangmanMode mode = HangmanMode::userGuesses;
    bool isComplete = false;
    bool won = false;
    bool agentThinking = false;

    QSet<QString> wordLetters() const;
    QString displayWord() const;

    bool operator==(const HangmanState&) const = default;
};
