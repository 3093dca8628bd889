#pragma once

#include <QString>

class CharacterEditorState;
struct CharacterTriggerConfig;

// The editor's one way of writing "triggers.json", whichever section writes:
// it refuses a time of day the trigger engine could misread and keeps every
// minimum interval at or below its maximum.
namespace TriggerConfigWrite {

// Empty when `time` is "HH:mm" (hours 00-23, minutes 00-59, two digits
// each); otherwise why it is not, as the user reads it.
QString timeRefusal(const QString& time);
// Why the configuration must not be written, or empty.
QString refusal(const CharacterTriggerConfig& config);
// Swaps the bounds of every rule and conversation whose minimum lies above
// its maximum (possible only in a hand-edited file).
void orderIntervals(CharacterTriggerConfig& config);
// Writes the whole working copy unless it is refused; returns the refusal.
QString save(CharacterEditorState& state);

}  // namespace TriggerConfigWrite
