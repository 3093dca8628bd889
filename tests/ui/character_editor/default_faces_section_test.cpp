/*
 * Tests DefaultFacesSection, whose two ChoiceMenus pick the default face and the coding face from
 * the character's imported faces. The lists follow imports, renames and deletes made through the
 * store while the section is open. A choice is written to llm.json at once, with no agent restart.
 * Each menu's first option carries an empty value meaning Auto or Same as default, and choosing it
 * removes that key from the file. openEditor rebuilds the state from the files on disk for tests
 * that write llm.json directly.
 */
#include "character_editor_fixture.h"

#include "core/json.h"
#include "support/png_bytes.h"
#include "ui/character_editor/choice_menu.h"
#include "ui/character_editor/default_faces_section.h"

#include <QAbstractItemView>
#include <QTest>

#include <optional>

namespace {

using json = nlohmann::json;

class DefaultFacesSectionTest : public CharacterEditorFixture {
protected:
    // The editor as it opens on the character's current files.
    void openEditor() {
        // The old section is built on the old state, so it goes first.
        section_.reset();
        // The callback counts agent restarts, so tests can check that a face choice never triggers
        // one.
        state = std::make_unique<CharacterEditorState>(character, &store, &providers, [this] { ++agentRestarts; });
        section_ = std::make_unique<DefaultFacesSection>(*state);
    }
    DefaultFacesSection& section() {
        // Built on first use, so faces imported before that are already listed.
        if (!section_)
            section_ = std::make_unique<DefaultFacesSection>(*state);
        return *section_;
    }
    // The default face's menu, then the coding face's.
    ChoiceMenu* menu(int index) {
        const QList<ChoiceMenu*> menus = section().findChildren<ChoiceMenu*>();
        // Exactly two menus: index 0 is the default face, index 1 the coding face.
        EXPECT_EQ(menus.size(), 2);
        return menus.value(index);
    }
    static QStringList optionTexts(const QComboBox* menu) {
        QStringList texts;
        for (int i = 0; i < menu->count(); ++i)
            texts << menu->itemText(i);
        return texts;
    }
    // Picks an option the way a user does: open the menu, click the row.
    static void choose(QComboBox* menu, const QString& value) {
        // findData matches the stored value; the Auto option's value is an empty string while its
        // text is not.
        const int index = menu->findData(value);
        ASSERT_GE(index, 0) << qPrintable(value);
        menu->showPopup();
        QAbstractItemView* list = menu->view();
        // Clicking the row's centre in the open popup goes through the combo box's own activation,
        // unlike setCurrentIndex.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(index, 0)).center());
    }

    void addFace(const QString& mood) {
        ASSERT_TRUE(store.importFace(character, mood, pngBytes(), QStringLiteral("png")));
    }
    json llmFile() const {
        const QByteArray bytes = readCharacterFile(QStringLiteral("llm.json"));
        // A missing or empty file reads as an empty object, so key checks need no special case.
        return bytes.isEmpty() ? json::object() : json::parse(bytes.toStdString());
    }

    std::unique_ptr<DefaultFacesSection> section_;
};

TEST_F(DefaultFacesSectionTest, MenusListTheFacesInOrderAndFollowThem) {
    EXPECT_EQ(optionTexts(menu(0)), QStringList{QStringLiteral("Auto (first alphabetically)")});
    EXPECT_EQ(optionTexts(menu(1)), QStringList{QStringLiteral("Same as default face")});
    EXPECT_EQ(menu(0)->currentValue(), QString());

    addFace(QStringLiteral("sad"));
    // "Happy" is listed as "happy", and all are sorted alphabetically.
    addFace(QStringLiteral("Happy"));
    addFace(QStringLiteral("angry"));
    EXPECT_EQ(optionTexts(menu(0)),
              QStringList({QStringLiteral("Auto (first alphabetically)"), "angry", "happy", "sad"}));
    EXPECT_EQ(optionTexts(menu(1)), QStringList({QStringLiteral("Same as default face"), "angry", "happy", "sad"}));

    choose(menu(1), QStringLiteral("sad"));
    // Rename and delete go through the store, not the section, so the menus must follow store
    // changes.
    ASSERT_TRUE(store.renameFace(character, QStringLiteral("happy"), QStringLiteral("zen")));
    ASSERT_TRUE(store.deleteFace(character, QStringLiteral("angry")));
    EXPECT_EQ(optionTexts(menu(1)), QStringList({QStringLiteral("Same as default face"), "sad", "zen"}));
    EXPECT_EQ(menu(1)->currentValue(), QStringLiteral("sad")) << "the choice stays shown as the list changes";
}

TEST_F(DefaultFacesSectionTest, ChoicesAreWrittenWithoutRestartingTheAgents) {
    addFace(QStringLiteral("happy"));
    addFace(QStringLiteral("focused"));
    struct Case {
        int menu;
        const char* key;
        QString value;
        std::optional<std::string> stored;
    };
    // An empty value picks the first option; the key is then absent from the file, shown as
    // nullopt.
    const Case cases[] = {
        {0, "defaultFace", QStringLiteral("happy"), "happy"},
        {1, "defaultCodingFace", QStringLiteral("focused"), "focused"},
        {0, "defaultFace", QString(), std::nullopt},
        {1, "defaultCodingFace", QString(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        choose(menu(c.menu), c.value);
        const json file = llmFile();
        // A missing key maps to nullopt, so the presence of the key and its value are checked
        // together.
        EXPECT_EQ(file.contains(c.key) ? std::optional(file[c.key].get<std::string>()) : std::nullopt, c.stored);
    }
    EXPECT_EQ(agentRestarts, 0);
}

// The working copy carries every field, so a face choice keeps what the
// other section chose, and a face the character no longer has is kept until
// the user picks another.
TEST_F(DefaultFacesSectionTest, AnUnknownStoredFaceShowsNoOptionAndStaysInTheFile) {
    addFace(QStringLiteral("happy"));
    CharacterLLMConfig stored;
    stored.modelID = QStringLiteral("m");
    stored.defaultFace = QStringLiteral("ghost");
    stored.save(character->directoryURL());
    openEditor();
    // "ghost" matches no option, so no row is selected, yet the stored value stays untouched.
    EXPECT_EQ(menu(0)->currentIndex(), -1);

    addFace(QStringLiteral("calm"));
    // Adding a face rebuilds the list but still selects nothing for the unknown stored face.
    EXPECT_EQ(menu(0)->currentIndex(), -1);
    choose(menu(1), QStringLiteral("calm"));
    // The coding choice is written next to the untouched modelID and the unknown "ghost".
    EXPECT_EQ(llmFile(), (json{{"modelID", "m"}, {"defaultFace", "ghost"}, {"defaultCodingFace", "calm"}}));

    choose(menu(0), QStringLiteral("happy"));
    EXPECT_EQ(llmFile()["defaultFace"], "happy");
    EXPECT_EQ(character->resolvedDefaultFace(), QStringLiteral("happy")) << "the character reads the choice at once";
}

TEST_F(DefaultFacesSectionTest, Screenshot) {
    for (const char* mood : {"happy", "thinking", "focused", "sleepy"})
        addFace(QLatin1String(mood));
    choose(menu(0), QStringLiteral("happy"));
    renderEditorPart(&section(), QStringLiteral("default_faces_section"));
}

}  // namespace
