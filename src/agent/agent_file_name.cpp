/*
 * Builds a character's file stem by percent-encoding "%", "/", ":" and control code points of its
 * name.
 */
#include "agent/agent_file_name.h"

namespace {

bool needsEncoding(char32_t codePoint) {
    if (codePoint == U'%' || codePoint == U'/' || codePoint == U':')
        return true;
    // Only the Other_Control category counts here, so format and unassigned characters are kept.
    return QChar::category(codePoint) == QChar::Other_Control;
}

}  // namespace

QString agentFileStem(const QString& characterName) {
    QString stem;
    stem.reserve(characterName.size());
    for (const char32_t codePoint : characterName.toUcs4()) {
        const QString character = QString::fromUcs4(&codePoint, 1);
        if (!needsEncoding(codePoint)) {
            stem += character;
            continue;
        }
        // Each UTF-8 byte becomes %XX in uppercase hex, so ":" is "%3A" and U+0085 is "%C2%85".
        // The quint8 cast stops bytes of 0x80 and above from printing as negative.
        for (const char byte : character.toUtf8())
            stem += QLatin1Char('%') + QString::number(quint8(byte), 16).toUpper().rightJustified(2, QLatin1Char('0'));
    }
    return stem;
}
