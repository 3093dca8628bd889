/*
 * Runs the Characters tab: a card that lists every stored character as a row, footer buttons to
 * create and delete, and below it the editor of the selected character. The selection is kept as a
 * character name. Whenever the store reports a change, all rows are rebuilt and the selection is
 * applied again, which decides whether the editor stays, is replaced or goes. An enable flip in a
 * row reaches the editor's working copy, and the editor's enable changes and saves make that row
 * reread its file. Creation and deletion go through the store from dialogs that do not block.
 */
#include "ui/character_editor/characters_settings_view.h"

#include "characters/character_store.h"
#include "ui/character_editor/character_detail_view.h"
#include "ui/character_editor/character_editor_state.h"
#include "ui/character_editor/character_row_view.h"
#include "ui/kit/form_parts.h"
#include "ui/kit/palette.h"
#include "ui/kit/settings_section.h"
#include "ui/kit/text_kit.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

using TextKit::Tone;

namespace {

// A new editor fades in as the selection moves.
constexpr int kEditorFadeMs = 200;

// The button's text is only a sign, so the tooltip also serves as the accessible name.
QPushButton* footerButton(const QString& text, const QString& toolTip, const QString& objectName) {
    auto* button = new QPushButton(text);
    button->setObjectName(objectName);
    button->setFont(TextKit::font(12, QFont::DemiBold));
    button->setFixedSize(30, 26);
    button->setToolTip(toolTip);
    button->setAccessibleName(toolTip);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// A non-blocking alert, deleted once it closes; its text is shown as typed.
QMessageBox* plainAlert(const QString& title, const QString& text, const QString& objectName, QWidget* parent) {
    // The alert is parented to the view, so it is deleted with the view if it is still open then.
    auto* alert = new QMessageBox(parent);
    alert->setObjectName(objectName);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setIcon(QMessageBox::Warning);
    alert->setWindowTitle(title);
    alert->setTextFormat(Qt::PlainText);
    alert->setText(text);
    return alert;
}

}  // namespace

CharactersSettingsView::CharactersSettingsView(CharacterStore* store, ProviderStore* providerStore,
                                               std::function<void()> onAgentsChanged,
                                               CharacterTestTriggers testTriggers, QWidget* parent)
    : ScrollingTab(parent),
      store_(store),
      providerStore_(providerStore),
      onAgentsChanged_(std::move(onAgentsChanged)),
      testTriggers_(std::move(testTriggers)) {
    column()->addWidget(charactersCard());
    column()->addStretch();
    // Any change in the store rebuilds the rows, including changes made by this view's own create
    // and delete.
    connect(store_, &CharacterStore::charactersChanged, this, &CharactersSettingsView::showCharacters);
    showCharacters();
}

// The name is looked up in the store on each call rather than kept as a pointer.
std::shared_ptr<Character> CharactersSettingsView::selectedCharacter() const {
    return selectedCharacterID_ ? store_->character(*selectedCharacterID_) : nullptr;
}

QWidget* CharactersSettingsView::charactersCard() {
    auto* card = new SettingsSection(QStringLiteral("CHARACTERS"));
    QVBoxLayout* items = card->content();
    items->setSpacing(10);
    empty_ =
        TextKit::label(QStringLiteral("No characters yet. Click + to create one."), TextKit::font(12), Tone::secondary);
    empty_->setObjectName(QStringLiteral("noCharacters"));
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setContentsMargins(0, 8, 0, 8);
    items->addWidget(empty_);
    // A nested layout holds the rows, so they can be removed and added without disturbing the
    // empty text, the divider or the footer around them.
    list_ = new QVBoxLayout;
    list_->setSpacing(10);
    items->addLayout(list_);
    items->addWidget(FormParts::divider(0.5));

    auto* footer = new QHBoxLayout;
    footer->setSpacing(8);
    QPushButton* add =
        footerButton(QStringLiteral("+"), QStringLiteral("Create new character"), QStringLiteral("createCharacter"));
    connect(add, &QPushButton::clicked, this, &CharactersSettingsView::openNewCharacterAlert);
    footer->addWidget(add);
    // The text is the Unicode minus sign, to pair with the plus.
    deleteButton_ = footerButton(QStringLiteral("\u2212"), QStringLiteral("Delete selected character"),
                                 QStringLiteral("deleteCharacter"));
    connect(deleteButton_, &QPushButton::clicked, this, &CharactersSettingsView::openDeleteConfirmation);
    footer->addWidget(deleteButton_);
    footer->addStretch();
    count_ = TextKit::label({}, TextKit::monospaceFont(11), Tone::tertiary);
    count_->setObjectName(QStringLiteral("characterCount"));
    count_->setWordWrap(false);
    footer->addWidget(count_);
    items->addLayout(footer);
    return card;
}

void CharactersSettingsView::showCharacters() {
    // Old rows are hidden at once, and their deletion is deferred to the event loop, so a handler
    // still running inside one of them can return first.
    for (CharacterRowView* row : std::as_const(rows_)) {
        row->hide();
        row->deleteLater();
    }
    rows_.clear();
    const CharacterStore::CharacterList& characters = store_->characters();
    for (const std::shared_ptr<Character>& character : characters) {
        const QString name = character->name();
        // The closure captures the name rather than the row, so selection goes by name, as
        // setSelectedCharacterID expects.
        auto* row = new CharacterRowView(
            character, [this, name] { toggleSelection(name); }, onAgentsChanged_);
        // A row's flip reaches the editor only when the editor shows that same Character object.
        // Its working copy then adopts the flag, so a later save from the editor does not undo it.
        connect(row, &CharacterRowView::enabledSet, this, [this, row](bool enabled) {
            if (editor_ && editor_->state().character() == row->character())
                editor_->state().adoptEnabled(enabled);
        });
        list_->addWidget(row);
        rows_.append(row);
    }
    empty_->setVisible(characters.isEmpty());
    count_->setText(QStringLiteral("%1 character(s)").arg(characters.size()));
    // Applying the kept name again marks the matching new row and checks the editor against the
    // store's current character.
    setSelectedCharacterID(selectedCharacterID_);
}

void CharactersSettingsView::toggleSelection(const QString& name) {
    // Pressing the selected row clears the selection. For example, with A selected, pressing A
    // gives nullopt, and pressing B selects B.
    setSelectedCharacterID(selectedCharacterID_ == name ? std::nullopt : std::optional<QString>(name));
}

void CharactersSettingsView::setSelectedCharacterID(const std::optional<QString>& name) {
    selectedCharacterID_ = name;
    for (CharacterRowView* row : std::as_const(rows_))
        row->setSelected(row->character()->name() == selectedCharacterID_);
    // Delete is enabled only while the kept name resolves to a character in the store.
    deleteButton_->setEnabled(selectedCharacter() != nullptr);
    showEditor();
}

// The editor belongs to one character's name: it stays while that name is
// selected and is replaced, with fresh state, when the selection moves.
void CharactersSettingsView::showEditor() {
    const std::shared_ptr<Character> character = selectedCharacter();
    // Names are compared, not pointers, so an editor and its unsaved edits survive a rebuild that
    // yields a new object with the same name.
    if (editor_ && character && editor_->state().character()->name() == character->name())
        return;
    if (editor_) {
        editor_->hide();
        // The editor is hidden at once and deleted on the event loop, so any handler still running
        // inside it returns first.
        editor_->deleteLater();
        editor_ = nullptr;
    }
    if (!character)
        return;
    // Each new editor gets its own copy of the test triggers and of the restart callback.
    editor_ = new CharacterDetailView(character, store_, providerStore_, onAgentsChanged_, testTriggers_);
    const CharacterEditorState& state = editor_->state();
    // Both signals make the row reread the file, so its switch follows an enable change or a save
    // made in the editor.
    connect(&state, &CharacterEditorState::enabledChanged, this, [this, character] { reloadRowOf(character); });
    connect(&state, &CharacterEditorState::triggerConfigSaved, this, [this, character] { reloadRowOf(character); });
    // Index 1 places the editor right after the column's first item.
    column()->insertWidget(1, editor_);
    FormParts::fadeIn(editor_, kEditorFadeMs);
}

// Rows are matched by the identity of the Character object, not by name.
void CharactersSettingsView::reloadRowOf(const std::shared_ptr<Character>& character) {
    for (CharacterRowView* row : std::as_const(rows_)) {
        if (row->character() == character)
            row->reloadEnabled();
    }
}

// Stays open while the store refuses the name, showing why, so the name
// can be corrected.
void CharactersSettingsView::openNewCharacterAlert() {
    auto* alert = new QDialog(this);
    alert->setObjectName(QStringLiteral("newCharacterAlert"));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowTitle(QStringLiteral("New Character"));
    auto* column = new QVBoxLayout(alert);
    column->setSpacing(10);
    column->addWidget(TextKit::label(QStringLiteral("Enter a name for the new character."), TextKit::font(13)));
    auto* field = new QLineEdit;
    field->setObjectName(QStringLiteral("name"));
    field->setPlaceholderText(QStringLiteral("Character name"));
    field->setMinimumWidth(260);
    column->addWidget(field);
    QLabel* problem = TextKit::label({}, TextKit::font(11, QFont::Medium));
    problem->setObjectName(QStringLiteral("problem"));
    TextKit::setTextColor(problem, SystemColor::redDark);
    problem->hide();
    column->addWidget(problem);
    auto* buttons = new QDialogButtonBox;
    QPushButton* create = buttons->addButton(QStringLiteral("Create"), QDialogButtonBox::AcceptRole);
    create->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel);
    // Create is connected by its click, not to accept, so the dialog stays open while the store
    // refuses the name.
    connect(create, &QPushButton::clicked, this,
            [this, alert, field, problem] { createCharacter(field->text(), alert, problem); });
    // Cancel rejects the dialog, and WA_DeleteOnClose then deletes it.
    connect(buttons, &QDialogButtonBox::rejected, alert, &QDialog::reject);
    column->addWidget(buttons);
    alert->open();
}

void CharactersSettingsView::createCharacter(const QString& typedName, QWidget* alert, QLabel* problem) {
    QString reason;
    // The name is trimmed first, so "  A " is offered as "A". The store reports why it refuses
    // through reason.
    const std::shared_ptr<Character> created = store_->createCharacter(typedName.trimmed(), &reason);
    if (!created) {
        problem->setText(reason);
        problem->show();
        return;
    }
    // Closing deletes the dialog. The selection then uses the name the store gave the character.
    alert->close();
    setSelectedCharacterID(created->name());
}

void CharactersSettingsView::openDeleteConfirmation() {
    const std::shared_ptr<Character> character = selectedCharacter();
    if (!character)
        return;
    QMessageBox* alert = plainAlert(
        QStringLiteral("Delete Character"),
        QStringLiteral("Are you sure you want to delete \"%1\"? This cannot be undone.").arg(character->name()),
        QStringLiteral("deleteCharacterAlert"), this);
    QPushButton* remove = alert->addButton(QStringLiteral("Delete"), QMessageBox::DestructiveRole);
    // Enter must not delete: only a deliberate click on Delete does.
    alert->setDefaultButton(alert->addButton(QMessageBox::Cancel));
    // Deletion looks up the selection again when Delete is clicked, rather than using the
    // character named in the text.
    connect(remove, &QPushButton::clicked, this, &CharactersSettingsView::deleteSelectedCharacter);
    alert->open();
}

// The agents restart, so a deleted character's triggers stop firing. A
// character whose folder stays is reported and stays selected.
void CharactersSettingsView::deleteSelectedCharacter() {
    const std::shared_ptr<Character> character = selectedCharacter();
    if (!character)
        return;
    QString problem;
    // On failure, the alert shows the store's reason after the name, and the selection and the
    // agents are left as they were.
    if (!store_->deleteCharacter(character, &problem)) {
        plainAlert(QStringLiteral("Delete Character"),
                   QStringLiteral("Could not delete \"%1\". %2").arg(character->name(), problem),
                   QStringLiteral("deleteCharacterProblem"), this)
            ->open();
        return;
    }
    // Clearing the selection removes the editor before the agents restart.
    setSelectedCharacterID(std::nullopt);
    if (onAgentsChanged_)
        onAgentsChanged_();
}

#include "moc_characters_settings_view.cpp"
