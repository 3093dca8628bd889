#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class Character;
class CharacterStore;

// Brings image files into one character's faces: each under its file's base
// name in lower case as the mood, unless the user names it. Files left out
// (too large, not regular, a name the store would refuse) and failed writes
// are collected with their reasons, for one message after the whole batch.
class FaceImporter {
public:
    // Whether a file that cannot be read leaves a console line.
    enum class Unreadable { reported, skipped };

    FaceImporter(CharacterStore& store, std::shared_ptr<Character> character, Unreadable unreadable);

    // The mood a file proposes: its name without the last extension, lower-cased.
    static QString proposedMood(const QString& path);
    static QString extensionOf(const QString& path);
    static bool hasFaceExtension(const QString& path);
    // The folder's visible files in file name order; none when it cannot be listed.
    static QStringList folderEntries(const QString& folder);

    // The bytes of a face file that may be imported; otherwise the file is
    // noted as left out or reported as unreadable.
    std::optional<QByteArray> read(const QString& path);
    // Reads the file and imports it under its proposed mood.
    void importFile(const QString& path);
    // Imports the bytes read before from `path` under `mood`.
    void importBytes(const QString& path, const QString& mood, const QByteArray& bytes);

    int importedCount() const { return importedCount_; }
    // What was left out, one file a line; empty when all went in.
    QString report() const;

private:
    void leaveOut(const QString& path, const QString& reason);

    CharacterStore& store_;
    std::shared_ptr<Character> character_;
    Unreadable unreadable_;
    int importedCount_ = 0;
    QStringList leftOut_;
};
