#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class Character;

// The numbered memory list as the system prompt showed it at the start of a
// think cycle. The memory tools take numbers from this list: an edit or a
// delete acts only while that memory still stands, unchanged, in the file;
// the cycle's own edits and deletes keep the numbers of the rest valid.
class ShownMemories {
public:
    // The character's memory lines now.
    static std::shared_ptr<ShownMemories> take(const Character& character);
    explicit ShownMemories(QStringList lines);

    // The prompt's list: Character::numberedMemories() of the lines taken.
    QString numbered() const;
    qsizetype count() const { return shown_.size(); }

    // Where shown memory `number` (from 1) stands in the file as it is now
    // (`currentLines`, from Character::memoryLines()): its 0-based index, or
    // nothing when it was deleted or changed since it was shown.
    std::optional<qsizetype> locate(int number, const QStringList& currentLines) const;
    // The cycle's own changes, once written.
    void edited(int number, const QString& newLine);
    void deleted(int number);

private:
    struct Entry {
        QString line;
        std::optional<qsizetype> index;
    };
    QList<Entry> shown_;
};
