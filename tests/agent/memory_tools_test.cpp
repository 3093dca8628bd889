/*
 * Drives the save, edit and delete memory tools over a character's memories.md.
 * ShownMemories::take snapshots the numbered list the model was shown. Edit and delete address
 * lines by that snapshot's numbers and refuse when the file's line no longer matches, while save
 * appends a stamped line. A table runs each case's calls in order and compares every result and
 * the final file, with stamps written as "[S] ".
 */
#include "agent/memory_tools.h"
#include "characters/character.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <csignal>

namespace {

// Chooses which of the three tools a call goes to.
enum class Kind { save, edit, remove };

struct Call {
    Kind kind;
    JSONObject arguments;
    QString text;
    bool isError = false;
};

struct MemoryCase {
    const char* name;
    QByteArray file;
    // Written after the list was shown, as another program or the editor would.
    std::optional<QByteArray> changedFile;
    std::vector<Call> calls;
    // The file afterwards, with every time stamp written as "[S] ".
    QByteArray after;
};

JSONObject number(JSONValue value) {
    return {{QStringLiteral("line_number"), std::move(value)}};
}
JSONObject edit(JSONValue value, const char* content) {
    return {{QStringLiteral("line_number"), std::move(value)}, {QStringLiteral("new_content"), JSONValue(content)}};
}
JSONObject content(const char* text) {
    return {{QStringLiteral("content"), JSONValue(text)}};
}

QString str(const char* text) {
    return QString::fromUtf8(text);
}

const QByteArray abc = "A\nB\nC\n";

// Numbers always refer to the shown list. After deleting #1 and #3 of A to D, #4 still means D,
// and a repeated number or a line changed or shifted on disk gives an error instead of touching
// another line. A number outside 1 to count is answered with a non-error text, even 2^40. Missing
// or wrongly typed arguments, such as a number sent as a string, are errors. Save puts a blank
// line before its stamped line, and blank lines never count as memories.
const MemoryCase memoryCases[] = {
    {"SaveAppendsAStampedLine",
     abc,
     {},
     {{Kind::save, content("likes tea"), str("Memory saved.")}},
     "A\nB\nC\n\n[S] likes tea\n"},
    {"SaveWithoutContent", abc, {}, {{Kind::save, {}, str("Error: missing required parameter 'content'."), true}}, abc},
    {"SaveOfANumber",
     abc,
     {},
     {{Kind::save,
       {{QStringLiteral("content"), JSONValue(3)}},
       str("Error: missing required parameter 'content'."),
       true}},
     abc},
    {"EmptyContentSavesTheStampAlone", "", {}, {{Kind::save, content(""), str("Memory saved.")}}, "\n[S] \n"},
    {"EditReplacesWithANewStamp", abc, {}, {{Kind::edit, edit(2, "b2"), str("Memory #2 updated.")}}, "A\n[S] b2\nC\n"},
    {"EditNumberAsString",
     abc,
     {},
     {{Kind::edit, edit(JSONValue("2"), "x"),
       str("Error: missing required parameters 'line_number' and 'new_content'."), true}},
     abc},
    {"EditWithoutContent",
     abc,
     {},
     {{Kind::edit, number(2), str("Error: missing required parameters 'line_number' and 'new_content'."), true}},
     abc},
    {"NumbersOutsideTheShownList",
     abc,
     {},
     {{Kind::edit, edit(0, "x"), str("Invalid line number 0. You have 3 memories.")},
      {Kind::edit, edit(4, "x"), str("Invalid line number 4. You have 3 memories.")},
      {Kind::remove, number(-1), str("Invalid line number -1. You have 3 memories.")},
      {Kind::remove, number(JSONValue(std::int64_t(1) << 40)),
       str("Invalid line number 1099511627776. You have 3 memories.")}},
     abc},
    {"NoMemoriesAtAll", "", {}, {{Kind::edit, edit(1, "x"), str("Invalid line number 1. You have 0 memories.")}}, ""},
    {"DeleteWithoutNumber",
     abc,
     {},
     {{Kind::remove, {}, str("Error: missing required parameter 'line_number'."), true}},
     abc},
    {"TwoDeletesCountInTheShownList",
     abc,
     {},
     {{Kind::remove, number(2), str("Memory #2 deleted.")}, {Kind::remove, number(3), str("Memory #3 deleted.")}},
     "A\n"},
    {"DeletesThenEditOfAShiftedMemory",
     "A\nB\nC\nD\n",
     {},
     {{Kind::remove, number(1), str("Memory #1 deleted.")},
      {Kind::remove, number(3), str("Memory #3 deleted.")},
      {Kind::edit, edit(4, "d"), str("Memory #4 updated.")}},
     "B\n[S] d\n"},
    {"EditThenDeleteTheSameMemory",
     abc,
     {},
     {{Kind::edit, edit(2, "b2"), str("Memory #2 updated.")}, {Kind::remove, number(2), str("Memory #2 deleted.")}},
     "A\nC\n"},
    {"SecondDeleteOfTheSameMemory",
     abc,
     {},
     {{Kind::remove, number(2), str("Memory #2 deleted.")},
      {Kind::remove, number(2), str("Error: memory #2 changed since it was shown."), true}},
     "A\nC\n"},
    {"ChangedLineIsNotTouched",
     abc,
     "A\nX\nC\n",
     {{Kind::edit, edit(2, "b2"), str("Error: memory #2 changed since it was shown."), true},
      {Kind::remove, number(2), str("Error: memory #2 changed since it was shown."), true},
      {Kind::remove, number(3), str("Memory #3 deleted.")}},
     "A\nX\n"},
    {"LineAddedAboveShiftsNothingSilently",
     abc,
     "Z\nA\nB\nC\n",
     {{Kind::remove, number(1), str("Error: memory #1 changed since it was shown."), true}},
     "Z\nA\nB\nC\n"},
    {"SavedMemoriesGoBelowTheShownOnes",
     abc,
     {},
     {{Kind::save, content("D"), str("Memory saved.")}, {Kind::remove, number(3), str("Memory #3 deleted.")}},
     "A\nB\n[S] D\n"},
    {"BlankLinesOfAppendsDoNotCount",
     "\nA\n\n\nB\n",
     {},
     {{Kind::remove, number(2), str("Memory #2 deleted.")}},
     "A\n"},
};

class MemoryToolsTable : public testing::TestWithParam<MemoryCase> {
protected:
    void SetUp() override {
        // Each case gets a "Zuv" folder inside its own home.
        folder = home.filePath(QStringLiteral("Zuv"));
        QDir().mkpath(folder);
    }

    void writeMemories(const QByteArray& bytes) {
        QFile file(folder + QStringLiteral("/memories.md"));
        // Truncate keeps a shorter changedFile from ending with the tail bytes of the earlier
        // file.
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
    }

    QByteArray memories() {
        QFile file(folder + QStringLiteral("/memories.md"));
        file.open(QIODevice::ReadOnly);
        // Replaces every "[YYYY-MM-DD HH:MM] " stamp with "[S] ", so expected files do not depend
        // on the clock.
        return QString::fromUtf8(file.readAll())
            .replace(QRegularExpression(QStringLiteral("\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d\\] ")),
                     QStringLiteral("[S] "))
            .toUtf8();
    }

    TempHome home;
    QString folder;
};

TEST_P(MemoryToolsTable, CallsGiveTheirTextsAndLeaveTheFile) {
    const MemoryCase& c = GetParam();
    // An empty case writes nothing, so the character loads with no memories file at all.
    if (!c.file.isEmpty())
        writeMemories(c.file);
    const std::shared_ptr<Character> character = Character::load(folder);
    // The snapshot is taken before changedFile is written, as the model's view would be.
    const auto shown = ShownMemories::take(*character);
    if (c.changedFile)
        writeMemories(*c.changedFile);
    SaveMemoryTool save(character);
    EditMemoryTool editTool(character, shown);
    DeleteMemoryTool deleteTool(character, shown);
    int index = 0;
    for (const Call& call : c.calls) {
        SCOPED_TRACE(testing::Message() << "call " << index++);
        // Every call goes through the AgentTool base, the same virtual execute the agent uses.
        AgentTool& tool = call.kind == Kind::save   ? static_cast<AgentTool&>(save)
                          : call.kind == Kind::edit ? static_cast<AgentTool&>(editTool)
                                                    : static_cast<AgentTool&>(deleteTool);
        const AgentToolResult result = QCoro::waitFor(tool.execute(call.arguments));
        EXPECT_EQ(result.content, call.text);
        EXPECT_EQ(result.isError, call.isError);
        // No memory tool ends the run.
        EXPECT_FALSE(result.terminate);
    }
    EXPECT_EQ(memories(), c.after);
}

INSTANTIATE_TEST_SUITE_P(Cases, MemoryToolsTable, testing::ValuesIn(memoryCases),
                         [](const testing::TestParamInfo<MemoryCase>& info) { return std::string(info.param.name); });

TEST(MemoryToolsTest, ShownListIsTheCharactersNumberedList) {
    TempHome home;
    const QString folder = home.filePath(QStringLiteral("Zuv"));
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("/memories.md"));
    file.open(QIODevice::WriteOnly);
    // Leading blank lines, spaces, a CR and a tab surround two memories; trimming and skipping the
    // blanks leaves a count of 2.
    file.write("\n  first  \r\n\n\tsecond\n");
    file.close();
    const std::shared_ptr<Character> character = Character::load(folder);
    const auto shown = ShownMemories::take(*character);
    EXPECT_EQ(shown->numbered(), character->numberedMemories());
    EXPECT_EQ(shown->count(), 2);
    // An empty snapshot numbers to an empty string.
    EXPECT_TRUE(ShownMemories({}).numbered().isEmpty());
}

TEST(MemoryToolsTest, ToolsAsTheModelSeesThem) {
    // Loading from a folder that does not exist still gives a character, which is enough to build
    // the definitions.
    const std::shared_ptr<Character> character = Character::load(QStringLiteral("/nonexistent/Zuv"));
    const auto shown = std::make_shared<ShownMemories>(QStringList{});
    const AgentTools tools{std::make_shared<SaveMemoryTool>(character),
                           std::make_shared<EditMemoryTool>(character, shown),
                           std::make_shared<DeleteMemoryTool>(character, shown)};
    // Definitions keep the order of the tools: save, edit, delete.
    const QList<LLMToolDefinition> definitions = toLLMToolDefinitions(tools);
    EXPECT_EQ(definitions[0].name, QStringLiteral("save_memory"));
    EXPECT_EQ(definitions[1].parameters.required,
              (QList<QString>{QStringLiteral("line_number"), QStringLiteral("new_content")}));
    EXPECT_EQ(definitions[2].parameters.properties.at(QStringLiteral("line_number")).type, QStringLiteral("integer"));
    EXPECT_EQ(definitions[2].description,
              QStringLiteral("Delete a memory by its line number. Use to clean up irrelevant or outdated memories."));
    // All three tools declare parallel execution.
    for (const auto& tool : tools)
        EXPECT_EQ(tool->executionMode(), ToolExecutionMode::parallel);
}

TEST(MemoryToolsTest, StampIsTheLocalMinute) {
    // The stamp is local time to the minute, followed by one space.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d\\] $"))
                    .match(memoryTimeStamp())
                    .hasMatch());
}

// A write that fails: a file-size limit of zero makes every write fail,
// while reading goes on (the tests run as root, so permissions would not).
class FailingWrites {
public:
    // The constructor saves the SIGXFSZ handler and the size limit, and the destructor restores
    // both, so the object's scope bounds the failures; with the signal ignored, a write over the
    // limit fails instead of ending the process.
    FailingWrites() : handler_(std::signal(SIGXFSZ, SIG_IGN)) {
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit none = previous_;
        none.rlim_cur = 0;
        ::setrlimit(RLIMIT_FSIZE, &none);
    }
    ~FailingWrites() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, handler_);
    }

private:
    void (*handler_)(int);
    rlimit previous_{};
};

// All three writes fail inside the scope and each comes back as an error result. The character's
// lines stay A, B and C. Afterwards the same delete succeeds, so a failed write leaves the shown
// numbers in force.
TEST(MemoryToolsTest, FailedWritesAreErrorResults) {
    TempHome home;
    const QString folder = home.filePath(QStringLiteral("Zuv"));
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("/memories.md"));
    file.open(QIODevice::WriteOnly);
    file.write(abc);
    file.close();
    const std::shared_ptr<Character> character = Character::load(folder);
    const auto shown = ShownMemories::take(*character);
    SaveMemoryTool save(character);
    EditMemoryTool editTool(character, shown);
    DeleteMemoryTool deleteTool(character, shown);
    AgentToolResult saved, edited, deleted;
    {
        FailingWrites failing;
        saved = QCoro::waitFor(save.execute(content("x")));
        edited = QCoro::waitFor(editTool.execute(edit(2, "y")));
        deleted = QCoro::waitFor(deleteTool.execute(number(3)));
    }
    EXPECT_EQ(saved, (AgentToolResult{QStringLiteral("Error: the memory could not be saved."), true}));
    EXPECT_TRUE(edited.isError);
    EXPECT_TRUE(edited.content.startsWith(QStringLiteral("Error: memory #2 could not be updated")))
        << edited.content.toStdString();
    EXPECT_TRUE(deleted.isError);
    EXPECT_TRUE(deleted.content.startsWith(QStringLiteral("Error: memory #3 could not be deleted")))
        << deleted.content.toStdString();
    EXPECT_EQ(character->memoryLines(), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    EXPECT_EQ(QCoro::waitFor(deleteTool.execute(number(3))).content, QStringLiteral("Memory #3 deleted."))
        << "the list still holds";
}

}  // namespace
