/*
 * Edits the ordered participant names of one conversation. Every change, whether adding from the
 * menu or removing a row, goes through edit(). edit() applies the change to names_, rebuilds all
 * rows via showNames and emits changed with the whole list. showNames also refreshes the menu, so
 * it offers only store characters not yet listed, and the add button hides when none remain.
 * Without a store the menu stays empty and the button stays hidden.
 */
#include "ui/character_editor/participant_list.h"

#include "characters/character_store.h"
#include "state/color.h"
#include "ui/character_editor/editor_card_parts.h"
#include "ui/kit/form_parts.h"
#include "ui/kit/palette.h"
#include "ui/kit/rounded_panel.h"
#include "ui/kit/text_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The hint shows while names_ holds fewer than this many: one name shows it, two hide it.
constexpr int kEnoughParticipants = 2;

// The name label does not wrap, so a long name widens its pill instead of breaking onto a second
// line.
QWidget* namePill(const QString& name) {
    auto* pill = new RoundedPanel(Color::withOpacity(SystemColor::blue, 0.15), 4);
    auto* row = new QHBoxLayout(pill);
    row->setContentsMargins(8, 2, 8, 2);
    QLabel* text = TextKit::label(name, TextKit::monospaceFont(12));
    text->setObjectName(QStringLiteral("participant"));
    text->setWordWrap(false);
    row->addWidget(text);
    return pill;
}

// A menu entry shows "&" itself instead of taking it as a shortcut mark.
QString menuText(QString name) {
    return name.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

}  // namespace

ParticipantList::ParticipantList(CharacterStore* store, const QStringList& names, QWidget* parent)
    : QWidget(parent), store_(store), names_(names) {
    QVBoxLayout* layout = EditorCardParts::column(this, 6);
    layout->addWidget(TextKit::label(QStringLiteral("Participants"), TextKit::font(12, QFont::Medium)));
    auto* rows = new QWidget;
    rows_ = EditorCardParts::column(rows, 6);
    layout->addWidget(rows);
    hint_ = TextKit::helpLabel(QStringLiteral("Add at least 2 characters."));
    hint_->setObjectName(QStringLiteral("participantHint"));
    layout->addWidget(hint_);

    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("participantMenu"));
    // The name comes from the action's data rather than its text, because the text has its "&"
    // doubled for display.
    connect(menu_, &QMenu::triggered, this,
            [this](QAction* action) { edit([this, name = action->data().toString()] { names_.append(name); }); });
    add_ = new QToolButton;
    add_->setObjectName(QStringLiteral("addParticipant"));
    add_->setText(QStringLiteral("Add Participant"));
    add_->setIcon(FormParts::icon("list-add", QStyle::SP_FileDialogNewFolder));
    add_->setIconSize(QSize(11, 11));
    add_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    add_->setFont(TextKit::font(11, QFont::Medium));
    add_->setAutoRaise(true);
    add_->setPopupMode(QToolButton::InstantPopup);
    add_->setMenu(menu_);
    layout->addWidget(add_, 0, Qt::AlignLeft);
    // A null store is allowed; no signal is wired, and refreshMenu skips the store as well.
    if (store_)
        connect(store_, &CharacterStore::charactersChanged, this, &ParticipantList::refreshMenu);
    showNames();
}

void ParticipantList::showNames() {
    // Every row is torn down and rebuilt, so the positions captured by the remove buttons always
    // match names_.
    while (QLayoutItem* item = rows_->takeAt(0)) {
        EditorCardParts::discard(item->widget());
        delete item;
    }
    for (int index = 0; index < names_.size(); ++index)
        addRow(index);
    hint_->setVisible(names_.size() < kEnoughParticipants);
    refreshMenu();
}

// `index` is captured by value when the row is built; it stays valid only because any change
// rebuilds every row.
void ParticipantList::addRow(int index) {
    auto* line = new QWidget;
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(namePill(names_[index]));
    row->addStretch();
    QPushButton* remove = EditorCardParts::removeButton("list-remove", QStyle::SP_DialogCancelButton, 11,
                                                        QStringLiteral("Remove participant"));
    remove->setObjectName(QStringLiteral("removeParticipant"));
    // Rows count by position, so two equal names stay two rows.
    connect(remove, &QPushButton::clicked, this, [this, index] { edit([this, index] { names_.removeAt(index); }); });
    row->addWidget(remove);
    rows_->addWidget(line);
}

void ParticipantList::refreshMenu() {
    // The chosen entry may still be inside its own signal.
    for (QAction* action : menu_->actions()) {
        menu_->removeAction(action);
        action->deleteLater();
    }
    // The check is an exact name match, so a character whose name is already listed is never
    // offered twice.
    if (store_)
        for (const auto& character : store_->characters())
            if (!names_.contains(character->name()))
                menu_->addAction(menuText(character->name()))->setData(character->name());
    // The button hides when every store character already takes part.
    add_->setVisible(!menu_->isEmpty());
}

// The change runs first, then the rebuild, then the signal, so listeners see the new list with
// rows that already match it.
void ParticipantList::edit(const std::function<void()>& change) {
    change();
    showNames();
    emit changed(names_);
}

#include "moc_participant_list.cpp"
