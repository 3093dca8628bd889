#pragma once

#include "characters/character.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>

// All characters, one folder each in ~/.zuvapp/characters. Built once at
// launch: it migrates older data, seeds the shipped default character into an
// empty installation (whole or not at all, so a failed seed is tried again at
// the next launch) and loads every folder except hidden ones; it never lists
// the folder again. Confined to the main thread.
class CharacterStore : public QObject {
    Q_OBJECT

public:
    using CharacterList = QList<std::shared_ptr<Character>>;

    // Folder names that may be copied from the app's "DefaultCharacters".
    static const QSet<QString> seedCharacterNames;

    explicit CharacterStore(QObject* parent = nullptr);

    // Sorted by folder name at load; characters created later are appended.
    const CharacterList& characters() const { return characters_; }
    const QString& baseDirectory() const { return baseDirectory_; }

    // The first character of that exact name, or nullptr.
    std::shared_ptr<Character> character(const QString& name) const;

    // Null when the name is not a safe folder name, the folder exists, or a
    // file could not be written; `problem` then says why, as a sentence to
    // show.
    std::shared_ptr<Character> createCharacter(const QString& name, QString* problem = nullptr);
    // False when the folder could not be removed: the character then stays
    // listed and `problem` says why. A folder that is already gone is logged
    // and its character leaves the list.
    bool deleteCharacter(const std::shared_ptr<Character>& character, QString* problem = nullptr);

    // The face operations log their failures and, when given, fill `error`
    // with the reason as a sentence to show.

    // Writes faces/<mood>.<extension> (both lower-cased), then removes the
    // mood's files of other extensions, so one mood is one file on disk.
    bool importFace(const std::shared_ptr<Character>& character, const QString& mood, const QByteArray& imageData,
                    const QString& fileExtension, QString* error = nullptr);
    // Removes faces/<mood>.<ext> for every face extension. The mood leaves
    // the character's faces only when none of its files is left, so what
    // the editor shows is what the next launch loads.
    bool deleteFace(const std::shared_ptr<Character>& character, const QString& mood, QString* error = nullptr);
    // Writes the face under its new mood before removing the old one, so a
    // failure never loses the image. Keeps the original file's extension.
    bool renameFace(const std::shared_ptr<Character>& character, const QString& oldMood, const QString& newMood,
                    QString* error = nullptr);

signals:
    void charactersChanged();

private:
    void ensureBaseDirectory();
    void seedDefaultsIfNeeded();
    void loadAll();
    bool removeFaceFiles(const Character& character, const QString& mood, const QString& keep, QString* error);

    CharacterList characters_;
    QString baseDirectory_;
};
