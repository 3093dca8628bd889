#pragma once

#include <QDateTime>
#include <QString>

class Character;
class AppSettings;

// The system prompt of one think cycle: who the character is, the card it
// speaks through, the user's own context, the time, its faces, its numbered
// memories, its folders, how to behave, the games and, when allowed, shell
// commands. The text goes to the model exactly as written here.
class ThinkSystemPrompt {
public:
    // `numberedMemories` is the list the memory tools' numbers refer to;
    // `now` carries the time zone the prompt names.
    static QString build(const Character& character, const AppSettings& settings, const QString& numberedMemories,
                         const QDateTime& now);
};
