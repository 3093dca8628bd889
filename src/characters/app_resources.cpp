/*
 * Looks up a resource name under each root in turn and returns the first path that exists,
 * cleaned. Only when the environment variable is empty or unset are the two folders beside the
 * executable tried.
 */
#include "characters/app_resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

QStringList resourceRoots() {
    const QString override = qEnvironmentVariable("ZUV_RESOURCE_DIR");
    if (!override.isEmpty())
        return {override};
    const QDir executableDir(QCoreApplication::applicationDirPath());
    return {executableDir.filePath(QStringLiteral("resources")),
            executableDir.filePath(QStringLiteral("../share/zuv-notch-ui"))};
}

}  // namespace

QString AppResources::find(const QString& name) {
    for (const QString& root : resourceRoots()) {
        // cleanPath folds the "../share" root and any ".." in the name into a plain path.
        const QString candidate = QDir::cleanPath(QDir(root).filePath(name));
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    return {};
}
