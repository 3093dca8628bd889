#include "agent/prompt_sections.h"

#include "characters/character.h"
#include "core/data_directory.h"

#include <QFile>
#include <QLocale>
#include <QLoggingCategory>
#include <QStringList>
#include <QTimeZone>

Q_LOGGING_CATEGORY(lcPromptSections, "com.zuv-notch-ui.AgentBrain")

QString promptTimeText(const QDateTime& now) {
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
    QFile file(DataDirectory::filePath(QStringLiteral("context.md")));
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly)) {
        qCCritical(lcPromptSections, "Failed to read ~/.zuvapp/context.md: %s", qPrintable(file.errorString()));
        return std::nullopt;
    }
    const QString context = QString::fromUtf8(file.readAll()).trimmed();
    if (context.isEmpty())
        return std::nullopt;
    return context;
}
