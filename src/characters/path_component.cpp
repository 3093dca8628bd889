#include "characters/path_component.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

bool PathComponent::isSafeNewName(const QString& name) {
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        return false;
    if (name.contains(QLatin1Char('/')))
        return false;
    const QList<uint> codePoints = name.toUcs4();
    if (codePoints.size() > maxNameLength)
        return false;
    for (const uint codePoint : codePoints) {
        if (QChar::category(char32_t(codePoint)) == QChar::Other_Control)
            return false;
    }
    return true;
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
    return QFileInfo(entry.path()).canonicalFilePath() == canonicalFolder;
}
