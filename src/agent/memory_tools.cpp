/*
 * Defines the three memory tools: their schemas and their executions. Save stamps the text with
 * the local time and appends it to the character's memories. Edit and delete use ShownMemories to
 * map the model's number, counted in the list shown at cycle start, to the memory's current
 * position. They then change the character's memories and update the shown list on success. They
 * also rewrite the character's reply text so its numbers match what the model saw.
 */
#include "agent/memory_tools.h"

#include "agent/tool_arguments.h"
#include "characters/character.h"

#include <QDateTime>

#include <variant>

namespace {

// Each property carries only a type and description; the third schema member is left empty.
LLMPropertySchema property(const char* type, const char* description) {
    return {QString::fromLatin1(type), QString::fromUtf8(description), {}};
}

LLMToolParameters saveParameters() {
    LLMToolParameters parameters;
    parameters.properties.emplace(QStringLiteral("content"), property("string", "The memory content to save."));
    parameters.required = {QStringLiteral("content")};
    return parameters;
}

LLMToolParameters editParameters() {
    LLMToolParameters parameters;
    parameters.properties.emplace(QStringLiteral("line_number"),
                                  property("integer", "The 1-based line number of the memory to edit."));
    parameters.properties.emplace(QStringLiteral("new_content"),
                                  property("string", "The new content to replace the memory with."));
    parameters.required = {QStringLiteral("line_number"), QStringLiteral("new_content")};
    return parameters;
}

LLMToolParameters deleteParameters() {
    LLMToolParameters parameters;
    parameters.properties.emplace(QStringLiteral("line_number"),
                                  property("integer", "The 1-based line number of the memory to delete."));
    parameters.required = {QStringLiteral("line_number")};
    return parameters;
}

// ordinary and failure differ only in the error flag; every result built in this file sets the
// last flag to false.
AgentToolResult ordinary(QString text) {
    return {std::move(text), false, false};
}

AgentToolResult failure(QString text) {
    return {std::move(text), true, false};
}

// Where shown memory `number` stands now, or the result that ends the call:
// a number outside the shown list, or a memory changed since it was shown.
std::variant<qsizetype, AgentToolResult> findShown(const ShownMemories& shown, const Character& character,
                                                   std::int64_t number) {
    // Range is checked against the shown list, not the file. With 3 shown memories, 0 or 4 gives
    // "Invalid line number 4. You have 3 memories." without the error flag.
    if (number < 1 || number > shown.count())
        return ordinary(QStringLiteral("Invalid line number %1. You have %2 memories.").arg(number).arg(shown.count()));
    // locate is given the current lines to find where shown number n stands now. No position means
    // the memory changed since it was shown, which is reported as an error.
    if (const std::optional<qsizetype> index = shown.locate(int(number), character.memoryLines()))
        return *index;
    return failure(QStringLiteral("Error: memory #%1 changed since it was shown.").arg(number));
}

// The character's texts count in the file as it is now; the model counts in
// the list it was shown.
QString renumbered(QString text, qsizetype current, std::int64_t shown) {
    // Matching "emory #" covers both "Memory #" and "memory #", and every occurrence is replaced.
    // If shown #3 now stands at position 2, "memory #2" reads "memory #3". When the two numbers
    // agree, the text is unchanged.
    return text.replace(QStringLiteral("emory #%1").arg(current), QStringLiteral("emory #%1").arg(shown));
}

}  // namespace

QString memoryTimeStamp() {
    // Local time, minute precision, e.g. "[2024-01-31 09:05] "; the trailing space separates it
    // from the content.
    return QLatin1Char('[') + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")) +
           QStringLiteral("] ");
}

SaveMemoryTool::SaveMemoryTool(std::shared_ptr<Character> character)
    : AgentTool(QStringLiteral("save_memory"),
                QStringLiteral("Save a new memory for future interactions. Use to remember important facts about the "
                               "user or events."),
                saveParameters(), ToolExecutionMode::parallel),
      character_(std::move(character)) {
}

QCoro::Task<AgentToolResult> SaveMemoryTool::execute(JSONObject arguments) {
    const std::optional<QString> content = stringArgument(arguments, QStringLiteral("content"));
    // An absent content argument fails the call with the error flag before anything is written.
    if (!content)
        co_return failure(QStringLiteral("Error: missing required parameter 'content'."));
    // appendMemory returning false is reported as an error; the shown list is not involved for new
    // memories.
    if (!character_->appendMemory(memoryTimeStamp() + *content))
        co_return failure(QStringLiteral("Error: the memory could not be saved."));
    co_return ordinary(QStringLiteral("Memory saved."));
}

EditMemoryTool::EditMemoryTool(std::shared_ptr<Character> character, std::shared_ptr<ShownMemories> shown)
    : AgentTool(QStringLiteral("edit_memory"),
                QStringLiteral("Edit an existing memory by its line number. Use to correct or update outdated "
                               "information."),
                editParameters(), ToolExecutionMode::parallel),
      character_(std::move(character)),
      shown_(std::move(shown)) {
}

QCoro::Task<AgentToolResult> EditMemoryTool::execute(JSONObject arguments) {
    const std::optional<std::int64_t> number = integerArgument(arguments, QStringLiteral("line_number"));
    const std::optional<QString> content = stringArgument(arguments, QStringLiteral("new_content"));
    // Both arguments must be present; either one missing fails with a single message that names
    // both.
    if (!number || !content)
        co_return failure(QStringLiteral("Error: missing required parameters 'line_number' and 'new_content'."));
    const auto found = findShown(*shown_, *character_, *number);
    if (const AgentToolResult* result = std::get_if<AgentToolResult>(&found))
        co_return *result;
    const qsizetype index = std::get<qsizetype>(found);
    // The scan index is 0-based while editMemory takes a 1-based position, hence the +1. The new
    // text is stamped afresh.
    const Character::MemoryChange change = character_->editMemory(int(index + 1), memoryTimeStamp() + *content);
    // Only a successful edit updates the shown list, recording the line as now stored, stamp
    // included. Later calls in the same cycle can then still locate it.
    if (!change.failed)
        shown_->edited(int(*number), character_->memoryLines().value(index));
    // The character's failed flag passes through unchanged, and its text is renumbered whether the
    // edit succeeded or not.
    co_return AgentToolResult{renumbered(change.text, index + 1, *number), change.failed, false};
}

DeleteMemoryTool::DeleteMemoryTool(std::shared_ptr<Character> character, std::shared_ptr<ShownMemories> shown)
    : AgentTool(QStringLiteral("delete_memory"),
                QStringLiteral("Delete a memory by its line number. Use to clean up irrelevant or outdated memories."),
                deleteParameters(), ToolExecutionMode::parallel),
      character_(std::move(character)),
      shown_(std::move(shown)) {
}

QCoro::Task<AgentToolResult> DeleteMemoryTool::execute(JSONObject arguments) {
    const std::optional<std::int64_t> number = integerArgument(arguments, QStringLiteral("line_number"));
    if (!number)
        co_return failure(QStringLiteral("Error: missing required parameter 'line_number'."));
    const auto found = findShown(*shown_, *character_, *number);
    if (const AgentToolResult* result = std::get_if<AgentToolResult>(&found))
        co_return *result;
    const qsizetype index = std::get<qsizetype>(found);
    const Character::MemoryChange change = character_->deleteMemory(int(index + 1));
    // Only a successful delete is recorded in the shown list, keyed by the number the model used.
    if (!change.failed)
        shown_->deleted(int(*number));
    // As with edit, the reply is renumbered from the current position back to the shown number.
    co_return AgentToolResult{renumbered(change.text, index + 1, *number), change.failed, false};
}
