#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

class Character;

// Pieces that every system prompt of a character words the same way.

// "Monday 05 January 2026 — 14h07 (Europe/Paris)": the time of `now` and the
// identifier of its time zone.
QString promptTimeText(const QDateTime& now);

// The character's face names in code-point order, joined with ", ".
QString promptFaceList(const Character& character);

// The user's own context text (~/.zuvapp/context.md) under its heading, or
// nothing when there is none.
QString promptUserContextSection();

// ~/.zuvapp/context.md, trimmed; none when it is missing, unreadable or
// blank. The user writes it; the app never does.
std::optional<QString> loadUserContext();
