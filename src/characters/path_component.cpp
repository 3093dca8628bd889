/*
 * Checks names that will become single file or folder names, and whether a path stays directly
 * inside a given folder. newNameProblem holds every naming rule, and isSafeNewName only asks
 * whether it returned a sentence.
 */
#include "characters/path_component.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>

bool PathComponent::isSafeNewName(const QString& name) {
    return newNameProblem(name).isEmpty();
}

QString PathComponent::newNameProblem(const QString& name) {
    if (name.isEmpty())
        return QStringLiteral("The name is empty.");
    // Also rejects "." and "..", since both start with a dot.
    if (name.startsWith(QLatin1Char('.')))
        return QStringLiteral("The name cannot start with \".\".");
    // Length counts code points, not UTF-16 units: a name of 64 emoji passes although it holds 128
    // units.
    const QList<uint> codePoints = name.toUcs4();
    if (codePoints.size() > maxNameLength)
        return QStringLiteral("The name is longer than %1 characters.").arg(maxNameLength);
    // NUL is a control character, so embedded NULs are rejected here as well.
    const bool control = std::any_of(codePoints.cbegin(), codePoints.cend(), [](uint codePoint) {
        return QChar::category(char32_t(codePoint)) == QChar::Other_Control;
    });
    if (control || name.contains(QLatin1Char('/')))
        return QStringLiteral("The name cannot contain \"/\" or control characters.");
    return {};
}

bool PathComponent::isFaceExtension(const QString& extension) {
    static const QStringList extensions = {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                           QStringLiteral("gif"), QStringLiteral("webp")};
    return extensions.contains(extension.toLower());
}

bool PathComponent::isDirectChild(const QString& folder, const QString& path) {
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    if (canonicalFolder.isEmpty())
        return false;
    const QFileInfo entry(path);
    const QString entryName = entry.fileName();
    if (entryName.isEmpty() || entryName == QLatin1String(".") || entryName == QLatin1String("..") ||
        entryName.contains(QChar(0)))
        return false;
    // Only the parent is canonicalized, so the entry itself need not exist yet and may be a link;
    // the comparison is made on its resolved parent folder.
    return QFileInfo(entry.path()).canonicalFilePath() == canonicalFolder;
}
