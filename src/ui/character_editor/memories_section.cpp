#include "ui/character_editor/memories_section.h"

#include "characters/character.h"
#include "ui/character_editor/character_editor_state.h"
#include "ui/character_editor/memory_edit_field.h"
#include "ui/character_editor/memory_row.h"
#include "ui/kit/form_parts.h"
#include "ui/kit/palette.h"
#include "ui/kit/text_kit.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

using TextKit::Tone;

// The position of `text` in `lines` closest to `around`; -1 when absent.
// Lines of equal text are interchangeable for an edit, so the closest is as
// good as any.
int nearestIndexOf(const QStringList& lines, const QString& text, int around) {
    int found = -1;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines.at(i) == text && (found < 0 || std::abs(i - around) < std::abs(found - around)))
            found = i;
    }
    return found;
}

QString addFailure(const QString& error) {
    return QStringLiteral("Error: the memory could not be saved: %1").arg(error);
}

}  // namespace

MemoriesSection::MemoriesSection(CharacterEditorState& state, QWidget* parent) : QWidget(parent), state_(state) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(inputRow());
    message_ = TextKit::label({}, TextKit::font(11));
    message_->setObjectName(QStringLiteral("memoryMessage"));
    TextKit::setTextColor(message_, SystemColor::orangeDark);
    message_->hide();
    column->addWidget(message_);
    column->addWidget(FormParts::divider(0.5));
    list_ = new QVBoxLayout;
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(0);
    column->addLayout(list_);
    count_ = TextKit::label({}, TextKit::font(11), Tone::tertiary);
    count_->setObjectName(QStringLiteral("memoryCount"));
    column->addWidget(count_);
    connect(&character(), &Character::memoriesChanged, this, &MemoriesSection::reload);
    reload();
}

std::optional<int> MemoriesSection::editingMemoryIndex() const {
    if (!editing_)
        return std::nullopt;
    return editing_->index;
}

QString MemoriesSection::editingMemoryText() const {
    return editing_ ? editing_->text : QString();
}

Character& MemoriesSection::character() const {
    return *state_.character();
}

QWidget* MemoriesSection::inputRow() {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    newMemoryField_ = new QLineEdit;
    newMemoryField_->setPlaceholderText(QStringLiteral("New memory..."));
    newMemoryField_->setFont(TextKit::font(12));
    connect(newMemoryField_, &QLineEdit::textChanged, this, &MemoriesSection::updateAddButton);
    connect(newMemoryField_, &QLineEdit::returnPressed, this, &MemoriesSection::addMemory);
    layout->addWidget(newMemoryField_, 1, Qt::AlignVCenter);
    addButton_ = FormParts::smallButton(QIcon(), QStringLiteral("Add"), [this] { addMemory(); });
    layout->addWidget(addButton_, 0, Qt::AlignVCenter);
    updateAddButton();
    return row;
}

void MemoriesSection::updateAddButton() {
    addButton_->setEnabled(!newMemoryField_->text().trimmed().isEmpty());
}

void MemoriesSection::addMemory() {
    const QString text = newMemoryField_->text().trimmed();
    if (text.isEmpty())
        return;
    showMessage({});
    // A click gave the focus to Add, which the emptied field disables; Qt
    // would pass it on to a widget higher up and scroll the page there.
    newMemoryField_->setFocus();
    // On failure the text stays to try again.
    QString error;
    if (character().appendMemory(text, &error))
        newMemoryField_->clear();
    else
        showMessage(addFailure(error));
}

void MemoriesSection::saveEditingMemory() {
    if (!editing_)
        return;
    const QString text = editing_->text.trimmed();
    if (text.isEmpty())
        return;
    showMessage({});
    // Out of edit mode before the write, whose change notice redraws the list.
    const Editing edit = *std::exchange(editing_, std::nullopt);
    const Character::MemoryChange change = store(edit, text);
    if (!change.stale && !change.failed)
        return;
    keepRefusedEdit(edit);
    const bool detached = change.stale && !editing_->original;
    showMessage(detached ? change.text + QStringLiteral(" Saving adds your text as a new memory.") : change.text);
    if (MemoryEditField* field = editField())
        field->setFocus();
}

Character::MemoryChange MemoriesSection::store(const Editing& edit, const QString& text) {
    if (edit.original)
        return character().editMemory(edit.index + 1, text, *edit.original);
    QString error;
    if (character().appendMemory(text, &error))
        return {};
    return {addFailure(error), true};
}

// Kept open so the typed text survives: where its line now is, or, when the
// line is gone, detached in its place.
void MemoriesSection::keepRefusedEdit(const Editing& edit) {
    editing_ = edit;
    lines_ = character().memoryLines();
    if (edit.original && nearestIndexOf(lines_, *edit.original, edit.index) < 0)
        editing_->original.reset();
    followEditedLine();
    showLines();
}

void MemoriesSection::deleteMemory(int index) {
    showMessage({});
    const Character::MemoryChange change = character().deleteMemory(index + 1, lines_.value(index));
    if (change.stale)
        reload();
    if (change.stale || change.failed)
        showMessage(change.text);
}

void MemoriesSection::startEditing(int index) {
    showMessage({});
    editing_ = Editing{index, lines_.at(index), lines_.at(index)};
    showLines();
    editField()->setFocus();
}

void MemoriesSection::cancelEditing() {
    showMessage({});
    editing_.reset();
    showLines();
}

void MemoriesSection::showMessage(const QString& message) {
    message_->setText(message);
    message_->setVisible(!message.isEmpty());
}

void MemoriesSection::reload() {
    lines_ = character().memoryLines();
    followEditedLine();
    showLines();
}

// The edited line may have moved or gone since the file changed; the edit
// goes where its text now is, or closes. A detached edit stays in place.
void MemoriesSection::followEditedLine() {
    if (!editing_)
        return;
    if (!editing_->original) {
        editing_->index = std::min(editing_->index, int(lines_.size()));
        return;
    }
    const int index = nearestIndexOf(lines_, *editing_->original, editing_->index);
    if (index < 0)
        editing_.reset();
    else
        editing_->index = index;
}

void MemoriesSection::showLines() {
    // A redraw while the user types (the agent wrote meanwhile) must not take
    // the field from under the cursor.
    const MemoryEditField* typing = editField();
    const bool focused = typing && typing->hasFocus();
    const int cursor = typing ? typing->textCursor().position() : 0;
    clearList();
    const bool detached = editing_ && !editing_->original;
    if (lines_.isEmpty() && !detached) {
        QLabel* empty = TextKit::label(QStringLiteral("No memories recorded yet."), TextKit::font(12), Tone::secondary);
        empty->setObjectName(QStringLiteral("noMemories"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setContentsMargins(0, 8, 0, 8);
        list_->addWidget(empty);
    }
    // A detached edit sits below the line now at its place, or on top.
    for (int index = int(lines_.size()); index >= 0; --index) {
        if (index < lines_.size())
            addListRow(addRow(index));
        if (detached && editing_->index == index)
            addListRow(detachedRow());
    }
    count_->setText(QStringLiteral("%1 memory line(s) stored in memories.md").arg(lines_.size()));
    MemoryEditField* field = editField();
    if (!field || !focused)
        return;
    QTextCursor restored = field->textCursor();
    restored.setPosition(std::min(cursor, int(field->toPlainText().size())));
    field->setTextCursor(restored);
    field->setFocus();
}

MemoryEditField* MemoriesSection::editField() const {
    for (MemoryRow* row : rows_)
        if (row->editField())
            return row->editField();
    return nullptr;
}

void MemoriesSection::addListRow(MemoryRow* row) {
    if (!rows_.isEmpty())
        list_->addWidget(FormParts::divider(0.3));
    list_->addWidget(row);
    rows_.append(row);
}

// The widgets go later: the list is redrawn from inside their own signals.
// Focus inside them moves to the section first: hiding a focused widget
// passes the focus on, and the page would scroll to wherever it lands.
void MemoriesSection::clearList() {
    const QWidget* focused = QApplication::focusWidget();
    if (std::ranges::any_of(rows_, [focused](const MemoryRow* row) { return row->isAncestorOf(focused); }))
        setFocus();
    while (QLayoutItem* item = list_->takeAt(0)) {
        item->widget()->hide();
        item->widget()->deleteLater();
        delete item;
    }
    rows_.clear();
}

MemoryRow* MemoriesSection::addRow(int index) {
    const bool editing = editing_ && editing_->original && editing_->index == index;
    auto* row = new MemoryRow(index, lines_.at(index), editing ? std::optional(editing_->text) : std::nullopt);
    connect(row, &MemoryRow::editRequested, this, &MemoriesSection::startEditing);
    connect(row, &MemoryRow::deleteRequested, this, &MemoriesSection::deleteMemory);
    connectEditing(row);
    return row;
}

MemoryRow* MemoriesSection::detachedRow() {
    MemoryRow* row = MemoryRow::detachedEdit(editing_->text);
    connectEditing(row);
    return row;
}

void MemoriesSection::connectEditing(MemoryRow* row) {
    connect(row, &MemoryRow::editTextChanged, this, [this](const QString& text) { editing_->text = text; });
    connect(row, &MemoryRow::saveRequested, this, &MemoriesSection::saveEditingMemory);
    connect(row, &MemoryRow::cancelRequested, this, &MemoriesSection::cancelEditing);
}

#include "moc_memories_section.cpp"
