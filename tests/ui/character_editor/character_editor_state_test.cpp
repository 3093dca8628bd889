#include "character_editor_fixture.h"

#include <QFileInfo>

#include <functional>

namespace {

using EditorWrites = CharacterEditorFixture;

QStringList setAside(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("*.corrupt-*")}, QDir::Files);
}

}  // namespace

// A character removed while its editor is open (in a file manager, or by
// another window) stays removed, whichever part of the editor writes next.
TEST_F(EditorWrites, NeverBringBackARemovedCharacterFolder) {
    struct Case {
        const char* name;
        std::function<void()> write;
    };
    const Case cases[] = {
        {"model choice", [this] { state->saveLLMConfig(); }},
        {"triggers", [this] { state->saveTriggerConfig(); }},
        {"personality",
         [this] {
             character->setPersonality(QStringLiteral("calm"));
             character->savePersonality();
         }},
        {"accent",
         [this] {
             character->setAccentHex(QStringLiteral("#123456"));
             character->saveAccentHex();
         }},
        {"new memory", [this] { character->appendMemory(QStringLiteral("likes tea")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir(character->directoryURL()).removeRecursively());
        c.write();
        EXPECT_FALSE(QFileInfo::exists(character->directoryURL()));
    }
}

// A hand-written llm.json the app cannot read keeps its model id in a copy
// beside it, as triggers.json does, when the editor stores a face choice.
TEST_F(EditorWrites, KeepAnUnreadableModelChoiceAside) {
    const QByteArray handWritten = R"({"modelID": "my-model", "providerID": "not a uuid"})";
    QFile file(characterFile(QStringLiteral("llm.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(handWritten);
    file.close();

    state->llmConfig().defaultFace = QStringLiteral("happy");
    state->saveLLMConfig();

    const QStringList copies = setAside(character->directoryURL());
    ASSERT_EQ(copies.size(), 1);
    EXPECT_TRUE(copies.first().startsWith(QStringLiteral("llm.json.corrupt-")));
    QFile copy(characterFile(copies.first()));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), handWritten);
    EXPECT_EQ(CharacterLLMConfig::load(character->directoryURL()).defaultFace, QStringLiteral("happy"));

    state->saveLLMConfig();
    EXPECT_EQ(setAside(character->directoryURL()).size(), 1) << "a file the app wrote is not set aside";
}
