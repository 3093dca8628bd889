/*
 * Checks that a character's detail view lays out its settings sections in one fixed order, with
 * the edited character's name in the first section's title.
 */
#include "character_editor_fixture.h"

#include "ui/character_editor/character_detail_view.h"
#include "ui/kit/settings_section.h"

#include <QLabel>

namespace {

using CharacterDetailViewTest = CharacterEditorFixture;

TEST_F(CharacterDetailViewTest, ShowsTheNineSectionsInOrder) {
    CharacterDetailView view(character, &store, &providers, [] {});
    QStringList titles;
    // Only direct children count, so a section nested inside another is not listed.
    for (const SettingsSection* section : view.findChildren<SettingsSection*>(Qt::FindDirectChildrenOnly))
        titles << section->findChild<QLabel*>()->text();
    EXPECT_EQ(titles, QStringList({QStringLiteral("IDENTITY \u2014 AMY"), "LLM MODEL", "DEFAULT FACES", "PERSONALITY",
                                   "FACES", "TRIGGERS", "CONVERSATIONS", "TEST CHARACTER", "MEMORIES"}));
}

}  // namespace
