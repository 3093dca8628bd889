#pragma once

#include "characters/character.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class CharacterEditorState;
class MemoryEditField;
class MemoryRow;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The lines of "memories.md", newest first, to add, edit and delete. Edits
// and deletes name the text shown, so a line that the agent's tools or
// another program changed meanwhile is refused instead of overwritten; a
// refused edit stays open with what was typed.
class MemoriesSection : public QWidget {
    Q_OBJECT
public:
    explicit MemoriesSection(CharacterEditorState& state, QWidget* parent = nullptr);

    void addMemory();
    void saveEditingMemory();

    // 0-based position of the line in edit mode; for a detached edit, the
    // line shown above it.
    std::optional<int> editingMemoryIndex() const;
    QString editingMemoryText() const;
    // Top to bottom.
    const QList<MemoryRow*>& rows() const { return rows_; }

private:
    // The line in edit mode: where it is, the text it held when the edit
    // began, and the text typed since. A refused edit whose line is gone
    // has no original: it is detached, and saving adds it as a new memory.
    struct Editing {
        int index;
        std::optional<QString> original;
        QString text;
    };

    Character& character() const;
    QWidget* inputRow();
    void reload();
    void followEditedLine();
    void keepRefusedEdit(const Editing& edit);
    Character::MemoryChange store(const Editing& edit, const QString& text);
    void showLines();
    void clearList();
    MemoryRow* addRow(int index);
    MemoryRow* detachedRow();
    void connectEditing(MemoryRow* row);
    void addListRow(MemoryRow* row);
    MemoryEditField* editField() const;
    void startEditing(int index);
    void cancelEditing();
    void deleteMemory(int index);
    void showMessage(const QString& message);
    void updateAddButton();

    CharacterEditorState& state_;
    QStringList lines_;
    std::optional<Editing> editing_;

    QLineEdit* newMemoryField_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QLabel* message_ = nullptr;
    QVBoxLayout* list_ = nullptr;
    QList<MemoryRow*> rows_;
    QLabel* count_ = nullptr;
};
