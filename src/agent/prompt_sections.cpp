/*
 * Builds the pieces shared by every character's system prompt: the current time with its zone id,
 * the character's face names, and the user's own context section. promptUserContextSection relies
 * on loadUserContext, which reads a size-capped file from the data directory. A missing,
 * unreadable or blank file becomes no value, so the prompt then carries no section at all.
 */
#include "agent/prompt_sections.h"

#include "agent/agent_brain.h"
#include "characters/character.h"
#include "core/data_directory.h"
#include "core/data_file_reader.h"

#include <QLocale>
#include <QLoggingCategory>
#include <QStringList>
#include <QTimeZone>

QString promptTimeText(const QDateTime& now) {
    // The C locale keeps day and month names in English whatever the user's locale is. The quoted
    // 'h' is a literal letter between hours and minutes.
    return QLocale::c().toString(now, QStringLiteral("dddd dd MMMM yyyy — HH'h'mm")) + QStringLiteral(" (") +
           QString::fromUtf8(now.timeZone().id()) + QStringLiteral(")");
}

QString promptFaceList(const Character& character) {
    QStringList names;
    for (const auto& [mood, bytes] : character.faces())
        names.append(mood);
    return names.join(QStringLiteral(", "));
}

QString promptUserContextSection() {
    const std::optional<QString> context = loadUserContext();
    if (!context)
        return QString();
    return QStringLiteral("\n            ## User Context\n            ") + *context;
}

std::optional<QString> loadUserContext() {
    // Far above any real context; a larger file is refused unread.
    constexpr qint64 maxBytes = 16LL * 1024 * 1024;
    const DataFileReader::Result read =
        DataFileReader::read(DataDirectory::filePath(QStringLiteral("context.md")), maxBytes);
    // A missing file is the normal case and goes unlogged. Any other read failure is logged as
    // critical and is also treated as no context.
    if (read.outcome == DataFileReader::Outcome::missing)
        return std::nullopt;
    if (read.unreadable()) {
        qCCritical(lcAgentBrain, "Failed to read ~/.zuvapp/context.md: %s", qPrintable(read.reason));
        return std::nullopt;
    }
    const QString context = QString::fromUtf8(read.bytes).trimmed();
    if (context.isEmpty())
        return std::nullopt;
    return context;
}
