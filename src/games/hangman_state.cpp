/*
 * Splits text into grapheme clusters and builds the hangman word's letter set and its masked
 * display from them, so a letter written with combining marks is guessed and shown as one unit.
 */
#include "games/hangman_state.h"

#include <QTextBoundaryFinder>

QStringList userPerceivedCharacters(const QString& text) {
    QStringList characters;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    // Each piece runs from the previous boundary to the next one, and the loop stops when
    // toNextBoundary reports -1 at the end of the text.
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        characters.append(text.mid(start, end - start));
        start = end;
    }
    return characters;
}

bool isLetterCharacter(const QString& character) {
    if (character.isEmpty())
        return false;
    // Only the first code point decides, so "E" plus a combining accent counts as a letter because
    // of its base "E"; a surrogate pair is first joined into one code point.
    return QChar::isLetter(character.at(0).isHighSurrogate() && character.size() > 1
                               ? QChar::surrogateToUcs4(character.at(0), character.at(1))
                               : character.at(0).unicode());
}

QSet<QString> HangmanState::wordLetters() const {
    QSet<QString> letters;
    for (const QString& character : userPerceivedCharacters(word)) {
        if (isLetterCharacter(character))
            letters.insert(character);
    }
    return letters;
}

QString HangmanState::displayWord() const {
    QStringList pieces;
    for (const QString& character : userPerceivedCharacters(word))
        pieces.append(guessedLetters.contains(character) ? character : QStringLiteral("_"));
    return pieces.join(QLatin1Char(' '));
}
