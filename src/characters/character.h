#pragma once

#include "characters/character_face.h"
#include "characters/code_point_less.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>

class CharacterStore;

// One character: the in-memory image of a folder ~/.zuvapp/characters/<name>/
// with "personality.md", "accent.txt", "faces/<mood>.<ext>" and "memories.md".
// Made only by CharacterStore and shared by reference; confined to the main
// thread. Two objects are the same character when their names are equal.
class Character : public QObject {
    Q_OBJECT

public:
    // Mood (lower-cased file base name) → the face file's bytes as stored.
    using FaceMap = std::map<QString, QByteArray, CodePointLess>;

    // What an edit or delete of a memory tells its caller. `failed` is set
    // only when the file could not be written; an out-of-range number is an
    // ordinary answer. `stale`: the line no longer held the expected text, so
    // nothing was written.
    struct MemoryChange {
        QString text;
        bool failed = false;
        bool stale = false;
    };

    static const QString fallbackFaceName;
    // The folder of face images inside a character's folder.
    static const QString facesFolder;
    // Tried in this order wherever a face file is looked for.
    static const QStringList faceExtensions;

    // Never fails: every unreadable part falls back to its default and is logged.
    static std::shared_ptr<Character> load(const QString& directory);

    const QString& id() const { return name_; }
    const QString& name() const { return name_; }
    const QString& personality() const { return personality_; }
    const QString& accentHex() const { return accentHex_; }
    const FaceMap& faces() const { return faces_; }
    // Local paths; "memories.md" need not exist.
    const QString& memoriesURL() const { return memoriesURL_; }
    const QString& directoryURL() const { return directoryURL_; }

    // The editor sets these, then saves.
    void setPersonality(const QString& personality);
    void setAccentHex(const QString& accentHex);
    bool savePersonality();
    bool saveAccentHex();

    // The face's bytes; the mood is lower-cased and trimmed of spaces and
    // tabs. None, logged, when the character has no such face.
    std::optional<QByteArray> faceImage(const QString& mood) const;
    // This character with this face; no mood, or an unknown one, shows none.
    CharacterFace withFace(const std::optional<QString>& mood) const;
    // Both read "llm.json" afresh, so an edit takes effect at the next call.
    QString resolvedDefaultFace() const;
    QString resolvedCodingFace() const;

    // Memories: "memories.md" is read afresh by every call, one memory a
    // non-blank line, numbered from 1 in file order.
    QString memories() const;
    QStringList memoryLines() const;
    QString numberedMemories() const;
    // A memory is one line: line breaks inside `text` become spaces. On
    // failure `error`, when given, says why.
    bool appendMemory(const QString& text, QString* error = nullptr);
    MemoryChange editMemory(int lineNumber, const QString& text);
    MemoryChange deleteMemory(int lineNumber);
    // These act only while the line, read afresh from the file, still holds
    // `expected`: a view of the memories may be out of date (the agent's tools
    // and other programs change the same file), and a stale number would
    // change some other memory.
    MemoryChange editMemory(int lineNumber, const QString& text, const QString& expected);
    MemoryChange deleteMemory(int lineNumber, const QString& expected);

    // Folds every kind of line break into a space.
    static QString singleLine(const QString& text);

signals:
    void personalityChanged();
    void accentHexChanged();
    void facesChanged();
    void memoriesChanged();

private:
    friend class CharacterStore;

    explicit Character(const QString& directory);

    // Face changes go through the store, which keeps the files in step.
    void setFace(const QString& mood, const QByteArray& bytes);
    void removeFace(const QString& mood);

    MemoryChange editMemoryLine(QStringList lines, int lineNumber, const QString& text);
    MemoryChange deleteMemoryLine(QStringList lines, int lineNumber);
    bool writeMemoryLines(const QStringList& lines, QString* error);
    bool saveText(const QString& fileName, const QString& text, QString* error) const;
    void loadPersonality();
    void loadAccentHex();
    void loadFaces();

    QString name_;
    QString personality_;
    QString accentHex_;
    FaceMap faces_;
    QString memoriesURL_;
    QString directoryURL_;
};
