/*
 * Scans the connector folders of a DRM sysfs root and keeps those whose name after the card prefix
 * is a built-in output name. For each of these that reads connected and enabled, it collects the
 * distinct mode sizes.
 */
#include "platform/drm_connectors.h"

#include "platform/notch_screens.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace DrmConnectors {

namespace {

// A missing or unreadable file gives an empty array, which fails every comparison below, so such a
// connector is skipped.
QByteArray readTrimmed(const QDir& folder, const QString& name) {
    QFile file(folder.filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().trimmed();
}

// One mode per line, "1920x1080" (interlaced modes end in "i").
QList<QSize> modeSizes(const QByteArray& modes) {
    // Anchored at the line start, so a line such as 1920x1080i still yields 1920x1080. Lines
    // without a match are skipped, and a repeated size keeps its first position.
    static const QRegularExpression mode(QStringLiteral("^(\\d+)x(\\d+)"));
    QList<QSize> sizes;
    for (const QByteArray& line : modes.split('\n')) {
        const QRegularExpressionMatch match = mode.match(QString::fromLatin1(line));
        const QSize size(match.captured(1).toInt(), match.captured(2).toInt());
        if (match.hasMatch() && !sizes.contains(size))
            sizes.append(size);
    }
    return sizes;
}

}  // namespace

QList<QSize> litBuiltInPanelSizes(const QString& root) {
    // For card0-eDP-1 the captured name is eDP-1. The folder list is sorted by name, which sets
    // the order of the result.
    static const QRegularExpression connectorFolder(QStringLiteral("^card\\d+-(.+)$"));
    const QDir drm(root);
    QList<QSize> sizes;
    for (const QString& name : drm.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QRegularExpressionMatch match = connectorFolder.match(name);
        if (!match.hasMatch() || !NotchScreens::isBuiltInOutputName(match.captured(1)))
            continue;
        const QDir connector(drm.filePath(name));
        if (readTrimmed(connector, QStringLiteral("status")) != "connected" ||
            readTrimmed(connector, QStringLiteral("enabled")) != "enabled")
            continue;
        // Sizes are only deduplicated within one connector, so two lit panels with the same mode
        // contribute it twice.
        sizes.append(modeSizes(readTrimmed(connector, QStringLiteral("modes"))));
    }
    return sizes;
}

}  // namespace DrmConnectors
