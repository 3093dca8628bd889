/*
 * Carries out the import steps the gallery drives. Each file is checked for a face extension and a
 * valid mood name, read through FaceFileReader, and written through the character store. Every
 * refusal or store error is added to leftOut_ as "file name — reason", and report joins them into
 * one message, while successes only raise importedCount_. The gallery builds a fresh importer for
 * each action, so the list and the count cover that action alone.
 */
#include "ui/character_editor/face_importer.h"

#include "characters/character_store.h"
#include "characters/code_point_less.h"
#include "characters/face_file_reader.h"
#include "characters/path_component.h"
#include "core/console_line.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

FaceImporter::FaceImporter(CharacterStore& store, std::shared_ptr<Character> character, Unreadable unreadable)
    : store_(store), character_(std::move(character)), unreadable_(unreadable) {
}

QString FaceImporter::proposedMood(const QString& path) {
    // completeBaseName drops only the last suffix, so "Happy.Face.PNG" gives "happy.face".
    return QFileInfo(path).completeBaseName().toLower();
}

QString FaceImporter::extensionOf(const QString& path) {
    // Only the last suffix is kept, lower-cased, so "a.PNG" gives "png".
    return QFileInfo(path).suffix().toLower();
}

bool FaceImporter::hasFaceExtension(const QString& path) {
    return PathComponent::isFaceExtension(extensionOf(path));
}

// Hidden files are left out; system entries (devices, FIFOs, dangling links)
// are listed so the reader can tell why it refuses them.
QStringList FaceImporter::folderEntries(const QString& folder) {
    const QDir dir(folder);
    // Without QDir::Hidden, hidden entries are left out; "." and ".." are excluded as well.
    QStringList names = dir.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
    // The stable sort keeps names that CodePointLess treats as equal in their listed order.
    std::stable_sort(names.begin(), names.end(), CodePointLess());
    QStringList paths;
    for (const QString& name : names)
        paths.append(dir.filePath(name));
    return paths;
}

std::optional<QByteArray> FaceImporter::read(const QString& path) {
    // The extension is checked before anything is opened, so other files are never read.
    if (!hasFaceExtension(path)) {
        leaveOut(path, QStringLiteral("The file is not a PNG, JPEG, GIF or WebP image."));
        return std::nullopt;
    }
    DataFileReader::Result result = FaceFileReader::read(path);
    switch (result.outcome) {
        case DataFileReader::Outcome::read:
            return std::move(result.bytes);
        case DataFileReader::Outcome::refused:
            leaveOut(path, result.reason);
            return std::nullopt;
        // Missing or failed reads are not added to leftOut_; in reported mode they show up only as
        // a console line.
        case DataFileReader::Outcome::missing:
        case DataFileReader::Outcome::failed:
            if (unreadable_ == Unreadable::reported)
                printConsoleLine(QStringLiteral("[AgentSettings] Failed to read image data from ") + path);
            return std::nullopt;
    }
    // Reached only for an outcome none of the cases above handles.
    return std::nullopt;
}

void FaceImporter::importFile(const QString& path) {
    const QString mood = proposedMood(path);
    // The mood name is checked before reading, so a file with a refused name is never read.
    if (const QString problem = PathComponent::newNameProblem(mood); !problem.isEmpty())
        return leaveOut(path, problem);
    if (const std::optional<QByteArray> bytes = read(path))
        importBytes(path, mood, *bytes);
}

void FaceImporter::importBytes(const QString& path, const QString& mood, const QByteArray& bytes) {
    QString error;
    // The store is given the path's extension along with the bytes; a refusal from it is listed
    // with the store's error.
    if (!store_.importFace(character_, mood, bytes, extensionOf(path), &error))
        return leaveOut(path, error);
    ++importedCount_;
}

QString FaceImporter::report() const {
    if (leftOut_.isEmpty())
        return {};
    return QStringLiteral("Not imported:\n") + leftOut_.join(QLatin1Char('\n'));
}

void FaceImporter::leaveOut(const QString& path, const QString& reason) {
    // Only the file name, without its folder, appears in the report line.
    leftOut_.append(QFileInfo(path).fileName() + QStringLiteral(" \u2014 ") + reason);
}
