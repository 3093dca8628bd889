/*
 * Keeps a snapshot of the memory lines shown to the model, each paired with its current 0-based
 * position in the file. Numbers from the tools resolve through locate(), which checks the stored
 * text against the live lines. edited() and deleted() keep the stored text and positions in step
 * with the cycle's own writes, so the other numbers still resolve.
 */
#include "agent/shown_memories.h"

#include "characters/character.h"

std::shared_ptr<ShownMemories> ShownMemories::take(const Character& character) {
    return std::make_shared<ShownMemories>(character.memoryLines());
}

ShownMemories::ShownMemories(QStringList lines) {
    shown_.reserve(lines.size());
    // Each entry starts with its file position equal to its list position.
    for (qsizetype i = 0; i < lines.size(); ++i)
        shown_.append({lines.at(i), i});
}

QString ShownMemories::numbered() const {
    QStringList numbered;
    numbered.reserve(shown_.size());
    for (qsizetype i = 0; i < shown_.size(); ++i)
        numbered.append(QStringLiteral("%1. %2").arg(QString::number(i + 1), shown_.at(i).line));
    return numbered.join(QLatin1Char('\n'));
}

std::optional<qsizetype> ShownMemories::locate(int number, const QStringList& currentLines) const {
    if (number < 1 || number > shown_.size())
        return std::nullopt;
    const Entry& entry = shown_.at(number - 1);
    // Example: memory 3 was shown at index 2, and memory 1 was deleted, so it now has index 1; if
    // currentLines[1] differs from the stored text, the memory counts as changed and nothing is
    // returned.
    if (!entry.index || *entry.index >= currentLines.size() || currentLines.at(*entry.index) != entry.line)
        return std::nullopt;
    return entry.index;
}

void ShownMemories::edited(int number, const QString& newLine) {
    if (number >= 1 && number <= shown_.size())
        shown_[number - 1].line = newLine;
}

void ShownMemories::deleted(int number) {
    if (number < 1 || number > shown_.size() || !shown_.at(number - 1).index)
        return;
    // Deleting shown memory 2 at index 1 clears its index and shifts every later index down by
    // one, which matches the file once that line is removed.
    const qsizetype removed = *shown_.at(number - 1).index;
    shown_[number - 1].index.reset();
    for (Entry& entry : shown_) {
        if (entry.index && *entry.index > removed)
            --*entry.index;
    }
}
