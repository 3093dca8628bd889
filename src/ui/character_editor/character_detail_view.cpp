/*
 * Builds one character's editor as a column of titled section cards that all read and write one
 * editor state owned by the view. The state is made before any section, since each section is
 * handed it by reference. The destructor removes the sections before the view's other children go,
 * so the state outlives every section.
 */
#include "ui/character_editor/character_detail_view.h"

#include "characters/character.h"
#include "ui/character_editor/character_editor_state.h"
#include "ui/character_editor/conversations_section.h"
#include "ui/character_editor/default_faces_section.h"
#include "ui/character_editor/face_gallery_section.h"
#include "ui/character_editor/identity_section.h"
#include "ui/character_editor/llm_model_section.h"
#include "ui/character_editor/memories_section.h"
#include "ui/character_editor/personality_section.h"
#include "ui/character_editor/test_character_section.h"
#include "ui/character_editor/triggers_section.h"
#include "ui/kit/settings_section.h"

#include <QVBoxLayout>

namespace {

// The object name takes only the title's first word: "IDENTITY — ZUV" gives "section-IDENTITY" and
// "LLM MODEL" gives "section-LLM", so the name does not change with the character. The spacing is
// the gap between items inside the card.
void addSection(QVBoxLayout* column, const QString& title, QWidget* content, int spacing) {
    auto* section = new SettingsSection(title);
    section->setObjectName(QStringLiteral("section-") + title.section(QLatin1Char(' '), 0, 0));
    section->content()->setSpacing(spacing);
    section->content()->addWidget(content);
    column->addWidget(section);
}

}  // namespace

// The state is parented to the view, so the view deletes it. The sections are added in a fixed
// order, each with its own inner spacing.
CharacterDetailView::CharacterDetailView(std::shared_ptr<Character> character, CharacterStore* store,
                                         ProviderStore* providerStore, std::function<void()> onAgentsChanged,
                                         CharacterTestTriggers testTriggers, QWidget* parent)
    : QWidget(parent),
      state_(new CharacterEditorState(std::move(character), store, providerStore, std::move(onAgentsChanged), this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    // The identity title shows the name as it is when the editor is built, in upper case.
    const QString name = state_->character()->name();
    addSection(column, QStringLiteral("IDENTITY \u2014 ") + name.toUpper(), new IdentitySection(*state_), 12);
    addSection(column, QStringLiteral("LLM MODEL"), new LLMModelSection(*state_), 12);
    addSection(column, QStringLiteral("DEFAULT FACES"), new DefaultFacesSection(*state_), 12);
    addSection(column, QStringLiteral("PERSONALITY"), new PersonalitySection(*state_), 8);
    addSection(column, QStringLiteral("FACES"), new FaceGallerySection(*state_), 12);
    addSection(column, QStringLiteral("TRIGGERS"), new TriggersSection(*state_), 14);
    addSection(column, QStringLiteral("CONVERSATIONS"), new ConversationsSection(*state_), 14);
    addSection(column, QStringLiteral("TEST CHARACTER"), new TestCharacterSection(*state_, std::move(testTriggers)),
               10);
    addSection(column, QStringLiteral("MEMORIES"), new MemoriesSection(*state_), 8);
}

// The sections refer to the state, and a section may still use it as it
// goes (a pending restart), so they go first.
CharacterDetailView::~CharacterDetailView() {
    // The sections were added to this view's layout, which makes them direct children. Without
    // this, QObject would delete children in creation order, the state first, while the sections
    // still refer to it.
    qDeleteAll(findChildren<SettingsSection*>(Qt::FindDirectChildrenOnly));
}

#include "moc_character_detail_view.cpp"
