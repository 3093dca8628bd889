/*
 * Registers the pixel font file with Qt's font database. It then makes the family name the cards
 * ask for resolve, by font substitution, to the loaded family or to the system's fixed-width
 * family. font() only names that family, so the substitution has to be in place before its fonts
 * are drawn with.
 */
#include "platform/pixel_font.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcFont, "com.zuv-notch-ui.PixelFont")

constexpr const char* fileName = "PressStart2P-Regular.ttf";

QString monospaceFamily() {
    return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
}
}  // namespace

namespace PixelFont {

QStringList defaultFontDirectories() {
    const QString exeDir = QCoreApplication::applicationDirPath();
    return {exeDir + "/resources/fonts", QDir::cleanPath(exeDir + "/../share/zuv-notch-ui/fonts")};
}

bool registerFont(const QStringList& directories) {
    for (const QString& directory : directories) {
        const QString path = QDir(directory).filePath(fileName);
        if (!QFileInfo::exists(path))
            continue;
        const int id = QFontDatabase::addApplicationFont(path);
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        // A file that exists but fails to load is skipped, and the next directory is tried.
        if (id < 0 || families.isEmpty()) {
            qCWarning(lcFont) << "Could not load" << path;
            continue;
        }
        QFont::insertSubstitution(familyName, families.first());
        return true;
    }
    qCWarning(lcFont) << "Pixel font not found; using a monospace font";
    QFont::insertSubstitution(familyName, monospaceFamily());
    return false;
}

QFont font(double pixelSize) {
    QFont result(familyName);
    result.setStyleHint(QFont::Monospace);
    // Rounded to whole pixels with a minimum of 1: 0.4 gives 1 and 7.5 gives 8.
    result.setPixelSize(qMax(1, qRound(pixelSize)));
    result.setHintingPreference(QFont::PreferNoHinting);
    return result;
}

}  // namespace PixelFont
