/*
 * Lets the user fire a one-off think cycle or a short test conversation for the character being
 * edited. The constructor builds the field and buttons, then wires the field to updateTestNow and
 * the store's list to updateConversation. It calls both once so the first state is right. Firing
 * goes only through the callbacks in CharacterTestTriggers. Each fire method checks its conditions
 * again and returns quietly when the text is blank, no partner exists or the callback is empty.
 */
#include "ui/character_editor/test_character_section.h"

#include "characters/character.h"
#include "characters/character_store.h"
#include "triggers/test_conversation.h"
#include "ui/character_editor/character_editor_state.h"
#include "ui/character_editor/editor_card_parts.h"
#include "ui/kit/form_parts.h"
#include "ui/kit/text_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using TextKit::Tone;

namespace {

// A fresh editor starts with this; the text is never stored.
const char* const kInitialTriggerText = "you felt like saying something \u2014 test trigger";

// Small, tertiary-toned text for the explanatory notes under the field and the buttons.
QLabel* noteLabel(const QString& text) {
    return TextKit::label(text, TextKit::font(10), Tone::tertiary);
}

// Takes a themed icon with a standard-pixmap fallback and sets a medium font; the action is moved
// into the button.
QPushButton* testButton(const char* themeIcon, QStyle::StandardPixmap fallback, const QString& text,
                        std::function<void()> action) {
    QPushButton* button = FormParts::smallButton(FormParts::icon(themeIcon, fallback), text, std::move(action));
    button->setFont(TextKit::font(12, QFont::Medium));
    return button;
}

}  // namespace

TestCharacterSection::TestCharacterSection(CharacterEditorState& state, CharacterTestTriggers triggers, QWidget* parent)
    : QWidget(parent), state_(state), triggers_(std::move(triggers)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(TextKit::label(QStringLiteral("Fire a test trigger to see how this character responds."),
                                     TextKit::font(12), Tone::secondary));
    column->addWidget(triggerField());
    column->addWidget(buttonRow());
    conversationNote_ = noteLabel(
        QStringLiteral("Test Conversation starts a quick chat between this character and the next available one."));
    column->addWidget(conversationNote_);

    // Connected only after triggerField and buttonRow have run, since those calls create
    // triggerText_, testNow_ and testConversation_.
    connect(triggerText_, &QLineEdit::textChanged, this, &TestCharacterSection::updateTestNow);
    connect(state_.store(), &CharacterStore::charactersChanged, this, &TestCharacterSection::updateConversation);
    // The initial text and the store's current list emit no signal, so both updates run once by
    // hand.
    updateTestNow();
    updateConversation();
}

QWidget* TestCharacterSection::triggerField() {
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(TextKit::label(QStringLiteral("Trigger text"), TextKit::font(12, QFont::Medium)));
    triggerText_ = new QLineEdit(QString::fromUtf8(kInitialTriggerText));
    triggerText_->setObjectName(QStringLiteral("testTriggerText"));
    triggerText_->setPlaceholderText(QStringLiteral("Trigger context\u2026"));
    triggerText_->setFont(TextKit::monospaceFont(12));
    column->addWidget(triggerText_);
    column->addWidget(
        noteLabel(QStringLiteral("This is the context string sent to the LLM as [SYSTEM TRIGGER: \u2026].")));
    return block;
}

QWidget* TestCharacterSection::buttonRow() {
    auto* row = new QWidget;
    auto* buttons = new QHBoxLayout(row);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(8);
    testNow_ = EditorCardParts::prominentButton(QStringLiteral("Test Now"));
    testNow_->setIcon(FormParts::icon("media-playback-start", QStyle::SP_MediaPlay));
    connect(testNow_, &QPushButton::clicked, this, &TestCharacterSection::fireTestTrigger);
    testConversation_ = testButton("internet-group-chat", QStyle::SP_FileDialogContentsView,
                                   QStringLiteral("Test Conversation"), [this] { fireTestConversation(); });
    buttons->addWidget(testNow_);
    buttons->addWidget(testConversation_);
    buttons->addStretch();
    return row;
}

QString TestCharacterSection::triggerContext() const {
    // Trimmed, so text that is only spaces counts as blank both for enabling the button and for
    // firing.
    return triggerText_->text().trimmed();
}

std::shared_ptr<Character> TestCharacterSection::conversationPartner() const {
    const CharacterStore::CharacterList& characters = state_.store()->characters();
    const QString& name = state_.character()->name();
    // The first character whose name differs; with a store of [this, B, C], the partner is B.
    // Characters are matched by name, not by pointer.
    const auto found = std::find_if(characters.cbegin(), characters.cend(),
                                    [&](const std::shared_ptr<Character>& other) { return other->name() != name; });
    // The result is null when no other name exists in the store.
    return found == characters.cend() ? nullptr : *found;
}

void TestCharacterSection::updateTestNow() {
    testNow_->setEnabled(!triggerContext().isEmpty());
}

void TestCharacterSection::updateConversation() {
    // The button follows the partner search, while the note follows the store holding more than
    // one character.
    testConversation_->setVisible(conversationPartner() != nullptr);
    conversationNote_->setVisible(state_.store()->characters().size() > 1);
}

void TestCharacterSection::fireTestTrigger() {
    const QString context = triggerContext();
    // The checks are repeated because this public method can be called directly, not only through
    // the enabled button.
    if (context.isEmpty() || !triggers_.testCharacterTrigger)
        return;
    triggers_.testCharacterTrigger(state_.character(), context);
}

void TestCharacterSection::fireTestConversation() {
    const std::shared_ptr<Character> partner = conversationPartner();
    if (!partner || !triggers_.testConversationTrigger)
        return;
    // The edited character comes first and the partner second. Context, turns and pause all come
    // from TestConversation, not from the typed trigger text.
    triggers_.testConversationTrigger({state_.character(), partner}, QString::fromUtf8(TestConversation::context),
                                      TestConversation::turns, TestConversation::pauseSeconds);
}

#include "moc_test_character_section.cpp"
